#pragma once
// Why a file cannot be opened for reading, in one short German sentence for the user.
#include <string>

// Looks at name again: it does not exist, is a folder or some other special file, its
// name is too long, or the system refuses to read it (with the system's own reason).
std::string WhyFileCannotBeRead(const std::string& name);
