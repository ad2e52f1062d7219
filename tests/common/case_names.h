#pragma once
// Names of table-driven test cases: GoogleTest allows letters, digits and '_' only.
#include <cctype>
#include <string>
#include <string_view>

// text with every character other than a letter or a digit made '_'.
inline std::string CaseName(std::string_view text)
{
    std::string name(text);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
