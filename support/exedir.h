#pragma once
// The directory of the running program, ending in one separator.
#include <string>

// The running program's own directory (from /proc/self/exe); empty when the system cannot
// tell. It does not change while the program runs.
std::string ProgramDirectory();

// The directory part of a program's full path, ending in exactly one separator ("/"
// for a program in the root); empty for a path without a separator.
std::string ProgramDirOf(const std::string& programPath);
