#pragma once
// The directory of the running program, ending in one separator; set once at start.
#include <string>

extern std::string ExeDir;

// Sets ExeDir from the running program's own path (/proc/self/exe).
void InitExeDir();
