#pragma once
// The directory of the running program, ending in one separator; set once at start.
#include <string>

extern std::string ExeDir;

// Sets ExeDir from the running program's own path (/proc/self/exe); empty when the
// system cannot tell that path.
void InitExeDir();

// The directory part of a program's full path, ending in exactly one separator ("/"
// for a program in the root); empty for a path without a separator.
std::string ProgramDirOf(const std::string& programPath);
