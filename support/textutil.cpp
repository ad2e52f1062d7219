#include "support/textutil.h"

#include <algorithm>

namespace {
constexpr char kSeparator = '/';

// Only the 26 ASCII letters change case: a byte of a UTF-8 sequence or of any other
// encoding stays as it is.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
}  // namespace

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

std::string_view FileNameOf(std::string_view name)
{
    const std::size_t last = name.rfind(kSeparator);
    return last == std::string_view::npos ? name : name.substr(last + 1);
}

std::string_view FileExtension(std::string_view name)
{
    const std::string_view last = FileNameOf(name);
    const std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : last.substr(dot);
}

std::string_view WithoutExtension(std::string_view name)
{
    return name.substr(0, name.size() - FileExtension(name).size());
}

std::string UpperShortString(const std::string& text)
{
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

std::string LowerShortString(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

void RemoveBlanks(std::string& text) { text.erase(std::remove(text.begin(), text.end(), ' '), text.end()); }
