#pragma once
// The file named on the viewer's command line, as the bytes the system knows it by: Qt's
// own list of arguments holds texts, which cannot carry a name that is not UTF-8.
#include <optional>
#include <string>

// The first argument after the program's name, made absolute against the current folder;
// nothing without one. argv as the application object left it (Qt's options taken out).
std::optional<std::string> CommandLineFile(int argc, char** argv);
