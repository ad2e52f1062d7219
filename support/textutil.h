#pragma once
// Path texts and short (at most 255 character) texts: the one rule for a file name's
// extension and the one ASCII case rule every part of the program uses.
//
// The directory separator is the platform's: "/" here. A backslash or colon is an
// ordinary file-name character on this platform.
#include <string>
#include <string_view>

// dir with exactly one trailing separator added when it does not end in one.
std::string AddBackslash(const std::string& dir);

// The directory part of name up to and including its last separator; empty when none.
std::string FileDirOf(const std::string& name);

// The last part of name, after its last separator (all of it when there is none).
std::string_view FileNameOf(std::string_view name);

// The extension of name: from the last "." of its last part on, the dot included; empty
// when that part holds no ".". A name that is nothing but its extension (".bmp") is all
// extension, as the viewer has always read such a name as BMP; std::filesystem gives it
// none, so its path::extension is not used.
std::string_view FileExtension(std::string_view name);

// name without its FileExtension.
std::string_view WithoutExtension(std::string_view name);

// A copy with a to z upper-cased; every other byte unchanged.
std::string UpperShortString(const std::string& text);

// A copy with A to Z lower-cased; every other byte unchanged.
std::string LowerShortString(std::string_view text);

// True when a and b differ at most in the case of the letters A to Z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Deletes every blank (code 32) in place; tabs and all else remain.
void RemoveBlanks(std::string& text);
