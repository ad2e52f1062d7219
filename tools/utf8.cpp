/*
 * Decodes one UTF-8 sequence. The lead byte gives the length and each continuation byte adds six
 * bits. Overlong forms, values above U+10FFFF and surrogates give 0, and codePoint is written only
 * on success.
 */
#include "tools/utf8.h"

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, std::uint32_t& codePoint)
{
    // Reads text[at] before any bounds check, so at must lie inside text.
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6           ? 2
            : (lead >> 4) == 0xE           ? 3
            : (lead >> 3) == 0x1E          ? 4
                                           : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    // 0x7F >> length keeps the lead's payload bits: 5 for two bytes, 4 for three, 3 for four.
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    codePoint = code;
    return length;
}
