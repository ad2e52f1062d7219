#include "core/pliostream.h"

#include <optional>

namespace {

// The decoder's word at 1-based index, when the tile holds it.
std::optional<std::int64_t> Word(std::span<const std::int16_t> words, std::int64_t index)
{
    if (index < 1 || index > static_cast<std::int64_t>(words.size()))
        return std::nullopt;
    return words[static_cast<std::size_t>(index - 1)];
}

// The line list's length and its first instruction, from its header words: a short list
// gives its length in word 3; a long one in words 4 and 5, with the header's own length
// in word 2.
std::optional<std::pair<std::int64_t, std::int64_t>> ListBounds(std::span<const std::int16_t> words)
{
    const std::optional<std::int64_t> shortLength = Word(words, 3);
    if (!shortLength)
        return std::nullopt;
    if (*shortLength > 0)
        return std::pair {*shortLength, std::int64_t {4}};
    const std::optional<std::int64_t> low = Word(words, 4), high = Word(words, 5), header = Word(words, 2);
    if (!low || !high || !header)
        return std::nullopt;
    return std::pair {*high * 32768 + *low, *header + 1};
}

}  // namespace

bool PlioStreamInside(std::span<const std::int16_t> words, std::int64_t pixels)
{
    const std::optional<std::pair<std::int64_t, std::int64_t>> bounds = ListBounds(words);
    if (!bounds)
        return false;
    const auto [length, first] = *bounds;
    if (pixels <= 0 || length <= 0)
        return true;     // the decoder reads no instruction
    std::int64_t x = 1;  // the next pixel an instruction covers; the decoder stops past the last
    bool skipWord = false;
    for (std::int64_t at = first; at <= length && x <= pixels; ++at) {
        if (skipWord) {
            skipWord = false;
            continue;
        }
        const std::optional<std::int64_t> word = Word(words, at);
        if (!word)
            return false;
        const std::int64_t opcode = *word / 4096, data = *word & 4095;
        if (opcode == 0 || opcode == 4 || opcode == 5)
            x += data;  // a run of data pixels
        else if (opcode == 6 || opcode == 7)
            ++x;  // one pixel
        else if (opcode == 1) {
            if (!Word(words, at + 1))
                return false;  // a value whose high bits are in the next word
            skipWord = true;
        }
    }
    return true;
}
