#pragma once
// A small INI file reader and writer with the rules of the private-profile services
// that settings files were written for:
//  - section and key names compare case-insensitively (ASCII);
//  - blanks and tabs around names and values are trimmed, and one pair of matching
//    surrounding quotes ("..." or '...') is removed from a value;
//  - the first of duplicate sections, and the first of duplicate keys within it, wins;
//  - at most kMaxIniValueLength characters of a value arrive;
//  - lines end in LF or CRLF, the last one may lack its end; a line whose first
//    non-blank character is ";" is a comment; a UTF-8 byte-order mark is skipped.
// A missing file, section or key gives the default. The object holds only the file
// name: every call reads (and a write rewrites) the file afresh.
#include <cstddef>
#include <string>

inline constexpr std::size_t kMaxIniValueLength = 1023;

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Replaces the first key of that name in the first section of that name, or adds
    // it (creating the section, and the file, when missing); every other line stays.
    // Line ends are kept; an added line ends like the file's first (LF in a new file).
    // False when the file cannot be written (its folder is not created here).
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) const;

private:
    std::string fileName_;
};
