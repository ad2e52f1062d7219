#pragma once
// Path texts and short (at most 255 character) texts.
//
// The directory separator is the platform's: "/" here. A backslash or colon is an
// ordinary file-name character on this platform.
#include <string>

// dir with exactly one trailing separator added when it does not end in one.
std::string AddBackslash(const std::string& dir);

// The directory part of name up to and including its last separator; empty when none.
std::string FileDirOf(const std::string& name);

// A copy with a to z upper-cased; every other byte unchanged.
std::string UpperShortString(const std::string& text);

// Deletes every blank (code 32) in place; tabs and all else remain.
void RemoveBlanks(std::string& text);
