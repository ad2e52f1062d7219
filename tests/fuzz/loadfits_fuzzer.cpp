// LoadFits on arbitrary bytes, then, into the same buffer (every load reuses it, and the
// sizes of the first file must never stand for missing cards of the second), a second file
// made from the same bytes with one change. Each result is checked and rendered, and goes
// through every automatic contrast choice and stretch.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/imgbuffer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::int64_t kMaxPixels = std::int64_t {1} << 16;

// The largest value the numeric field of a card (columns 11 to 30) could give: all its
// digits read as one number, which is never less than what the reader takes from them.
std::int64_t DigitsOfNumericField(std::string_view card)
{
    std::int64_t value = 0;
    for (const char c : card.substr(10, 20)) {
        if (c >= '0' && c <= '9')
            value = std::min<std::int64_t>(value * 10 + (c - '0'), kMaxPixels + 1);
    }
    return value;
}

// A header without BITPIX on a fresh buffer may rightly ask for up to 2 GiB of zero
// pixels from a tiny file; such inputs are slow, not wrong, and the memory tests cover
// large images. Inputs whose NAXIS cards could describe more than kMaxPixels are skipped.
bool MayDescribeTooManyPixels(std::string_view bytes)
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    const std::size_t end = std::min<std::size_t>(bytes.size(), kHeaderSize);
    for (std::size_t at = 0; at + kCardLength <= end; at += kCardLength) {
        const std::string_view card = bytes.substr(at, kCardLength);
        if (card.substr(0, 8) == "NAXIS1  ")
            width = std::max(width, DigitsOfNumericField(card));
        else if (card.substr(0, 8) == "NAXIS2  ")
            height = std::max(height, DigitsOfNumericField(card));
    }
    return width * height > kMaxPixels;
}

// Turns every card with one of the keywords into a HISTORY card the reader skips.
std::string WithoutCards(std::string bytes, std::initializer_list<std::string_view> keywords)
{
    const std::size_t end = std::min<std::size_t>(bytes.size(), kHeaderSize);
    for (std::size_t at = 0; at + 8 <= end; at += kCardLength) {
        const std::string_view keyword(bytes.data() + at, 8);
        if (std::find(keywords.begin(), keywords.end(), keyword) != keywords.end())
            bytes.replace(at, 8, "HISTORY ");
    }
    return bytes;
}

std::string Twisted(std::string_view bytes, std::uint32_t selector)
{
    switch (selector % 4) {
        case 0:
            return std::string(bytes.substr(0, bytes.size() * 3 / 4));  // cut inside the header or the data
        case 1:
            return WithoutCards(std::string(bytes), {"BITPIX  "});  // refused, the first image kept
        case 2:
            return WithoutCards(std::string(bytes), {"NAXIS1  ", "NAXIS2  "});  // no pixels, never its sizes
        default:
            return std::string(bytes);  // the same file again
    }
}

void LoadAndRender(Timgbuffer& buffer, const std::string& path, std::uint32_t selector)
{
    const std::int32_t maxValue = buffer.MaxValue;
    const std::int32_t minValue = buffer.MinValue;
    const bool isUnsigned = buffer.IsUnsigned;
    const bool loaded = buffer.LoadFits(path);
    fuzz::Require(buffer.FileName == path, "FileName names the file given");
    if (!loaded)
        fuzz::Require(buffer.MaxValue == maxValue && buffer.MinValue == minValue
                              && buffer.IsUnsigned == isUnsigned,
                      "a failed load keeps MaxValue, MinValue and IsUnsigned");
    fuzz::CheckAndRender(buffer, selector);
    fuzz::CheckAutoLevelsAndStretches(buffer, selector);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (MayDescribeTooManyPixels(bytes))
        return -1;  // not kept in the corpus
    const std::uint32_t selector = fuzz::Selector(bytes);
    Timgbuffer buffer;
    LoadAndRender(buffer, fuzz::WriteScratchFile("first.fits", bytes), selector);
    LoadAndRender(buffer, fuzz::WriteScratchFile("second.fits", Twisted(bytes, selector >> 16)),
                  selector >> 3);
    return 0;
}
