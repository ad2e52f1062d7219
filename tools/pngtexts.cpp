/*
 * Builds the tEXt chunks velmora-render puts into its PNG files. Latin1Name maps a UTF-8 file name
 * to Latin-1, HeaderCardText joins the FITS header cards into capped text, and RenderTexts puts
 * these chunks together with the levels text.
 */
#include "tools/pngtexts.h"

#include "core/headerrows.h"

#include <string_view>

#include "tools/utf8.h"

namespace {
// C1 controls 0x80 to 0x9F count too, as tEXt allows none of them.
bool IsControl(unsigned char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

char Printable(unsigned char c) { return IsControl(c) ? '?' : static_cast<char>(c); }

}  // namespace

std::string Latin1Name(const std::string& name)
{
    std::string latin1;
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t codePoint = 0;
        // Length 0 means the byte is not UTF-8, and it is kept as Latin-1 itself.
        const std::size_t length = Utf8SequenceAt(name, at, codePoint);
        if (length == 0) {
            latin1 += Printable(static_cast<unsigned char>(name[at]));
            ++at;
            continue;
        }
        // For example "é" (U+00E9) becomes byte 0xE9, while "€" becomes "?".
        latin1 += codePoint <= 0xFF ? Printable(static_cast<unsigned char>(codePoint)) : '?';
        at += length;
    }
    return latin1;
}

std::string HeaderCutLine(std::size_t cardsLeft)
{
    return "COMMENT velmora-render: header cut here, " + std::to_string(cardsLeft) + " more cards not shown";
}

std::string HeaderCardText(std::span<const std::string_view> parts, std::size_t most)
{
    std::string text;
    std::size_t cardsLeft = 0;  // counted from the first card that did not fit
    ForEachHeaderRow(parts, [&](const HeaderRow& row) {
        const std::string_view card = row.card;
        const std::size_t last = card.find_last_not_of(' ');
        // An all-blank card gives an empty line.
        const std::string_view line = card.substr(0, last == std::string_view::npos ? 0 : last + 1);
        const std::size_t separator = text.empty() ? 0 : 1;
        // Once one card fails to fit, every later card is only counted, even a short one that
        // would fit, so the text is always a leading run of whole lines.
        if (cardsLeft > 0 || text.size() + separator + line.size() > most) {
            ++cardsLeft;
            return;
        }
        if (separator != 0)
            text += '\n';
        for (const char c : line)
            text += Printable(static_cast<unsigned char>(c));
    });
    // The cut line is added after the limit check, so a cut text may pass most by that one line.
    if (cardsLeft > 0)
        text += (text.empty() ? "" : "\n") + HeaderCutLine(cardsLeft);
    return text;
}

std::vector<PngText> RenderTexts(const std::string& source, const std::string& levels,
                                 std::span<const std::string_view> headerParts)
{
    std::vector<PngText> texts {{"Source", Latin1Name(source)}, {"Velmora-Levels", levels}};
    // Empty header parts mean a BMP file, which gets no FITS-Header chunk.
    if (!headerParts.empty())
        texts.push_back({"FITS-Header", HeaderCardText(headerParts)});
    return texts;
}
