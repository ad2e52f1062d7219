#include "tools/pngtexts.h"

#include "core/headerrows.h"

#include <string_view>

#include "tools/utf8.h"

namespace {
bool IsControl(unsigned char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

char Printable(unsigned char c) { return IsControl(c) ? '?' : static_cast<char>(c); }

}  // namespace

std::string Latin1Name(const std::string& name)
{
    std::string latin1;
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(name, at, codePoint);
        if (length == 0) {
            latin1 += Printable(static_cast<unsigned char>(name[at]));
            ++at;
            continue;
        }
        latin1 += codePoint <= 0xFF ? Printable(static_cast<unsigned char>(codePoint)) : '?';
        at += length;
    }
    return latin1;
}

std::string HeaderCardText(std::string_view cards)
{
    std::string text;
    ForEachHeaderRow(std::span(&cards, 1), [&text](const HeaderRow& row) {
        const std::string_view line = row.card;
        const std::size_t last = line.find_last_not_of(' ');
        if (!text.empty())
            text += '\n';
        for (const char c : line.substr(0, last == std::string_view::npos ? 0 : last + 1))
            text += Printable(static_cast<unsigned char>(c));
    });
    return text;
}

std::vector<PngText> RenderTexts(const std::string& source, std::int32_t lower, std::int32_t upper,
                                 const std::string* headerCards)
{
    std::vector<PngText> texts {{"Source", Latin1Name(source)},
                                {"Velmora-Levels", std::to_string(lower) + " " + std::to_string(upper)}};
    if (headerCards != nullptr)
        texts.push_back({"FITS-Header", HeaderCardText(*headerCards)});
    return texts;
}
