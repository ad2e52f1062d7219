#pragma once
// The colour-table files shipped with the program: where they are, and how a name given by
// the user is found among them.
#include <optional>
#include <string>
#include <vector>

// The folder of the shipped tables for a program in programDir (ending in "/"): the
// installed share/velmora/colortables beside the program's bin folder, or, for a program
// run from its build tree, the tables of the source tree. Empty when neither exists.
std::string ShippedColorTableFolder(const std::string& programDir);

// The shipped tables, full names, in alphabetical order.
std::vector<std::string> ShippedColorTables(const std::string& programDir);

// The file a colour-table name stands for: the name itself when such a file exists
// (relative names from the current folder), else a shipped table of that name, with or
// without its ".pal". None when neither exists.
std::optional<std::string> FindColorTable(const std::string& name, const std::string& programDir);
