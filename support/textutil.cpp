#include "support/textutil.h"

#include <algorithm>

namespace {
constexpr char kSeparator = '/';
}

// An empty text names no directory; it stays empty rather than turning into the root.
std::string AddBackslash(const std::string& dir)
{
    if (dir.empty() || dir.back() == kSeparator)
        return dir;
    return dir + kSeparator;
}

std::string FileDirOf(const std::string& name)
{
    const std::string::size_type last = name.rfind(kSeparator);
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

std::string UpperShortString(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return upper;
}

void RemoveBlanks(std::string& text) { text.erase(std::remove(text.begin(), text.end(), ' '), text.end()); }
