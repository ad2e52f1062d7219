#include "core/ricestream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The decoder's constants for a pixel width: bytes of the first value as it is, the bits
// that give a block's split FS, and the FS that marks directly coded pixels.
struct RiceForm {
    int firstBytes;
    int fsBits;
    int fsMax;
};

RiceForm FormFor(int bytesPerPixel)
{
    if (bytesPerPixel == 1)
        return {1, 3, 6};
    if (bytesPerPixel == 2)
        return {2, 4, 14};
    return {4, 5, 25};
}

// The stream as bits. cfitsio's decoder reads exactly the bytes that hold the bits it
// takes, so a stream is read inside its bytes when the bits taken stay inside them.
class BitStream {
public:
    explicit BitStream(std::span<const unsigned char> bytes) : bytes_(bytes), size_(bytes.size() * 8) { }

    // The 56 bits from bit position on, at the top of the word; bits past the end are 0.
    std::uint64_t At(std::uint64_t position) const
    {
        const std::size_t byte = position >> 3;
        std::uint64_t word = 0;
        if (byte + 8 <= bytes_.size()) {
            std::memcpy(&word, bytes_.data() + byte, 8);
            word = __builtin_bswap64(word);
        } else {
            for (std::size_t k = 0; k < 8; ++k)
                word = word << 8 | (byte + k < bytes_.size() ? bytes_[byte + k] : 0);
        }
        return word << (position & 7) & ~std::uint64_t {0xFF};
    }

    std::uint64_t Size() const { return size_; }

private:
    std::span<const unsigned char> bytes_;
    std::uint64_t size_;
};

constexpr int kWindowBits = 56;

// The bit position after count Rice-coded pixels of split fs: each a run of zero bits, a
// one bit and fs bits. Past the end when the stream ends first. Pixels are taken from a
// window of bits, loaded again when the next pixel runs past it.
std::uint64_t AfterRiceBlock(const BitStream& stream, std::uint64_t position, int fs, std::int64_t count)
{
    std::uint64_t window = 0;
    int available = 0;  // the bits of the window that are the stream's, from position on
    for (std::int64_t i = 0; i < count; ++i) {
        int zeros = window == 0 ? 64 : std::countl_zero(window);
        if (zeros + 1 + fs > available) {
            window = stream.At(position);
            available = kWindowBits;
            while (window == 0) {
                position += kWindowBits;
                if (position > stream.Size())
                    return position;
                window = stream.At(position);
            }
            zeros = std::countl_zero(window);
        }
        const int used = zeros + 1 + fs;
        position += static_cast<std::uint64_t>(used);
        if (used < available) {
            window <<= used;
            available -= used;
        } else {
            window = 0;
            available = 0;
        }
    }
    return position;
}

}  // namespace

bool RiceStreamInside(std::span<const unsigned char> bytes, std::int64_t pixels, int blockSize,
                      int bytesPerPixel)
{
    const RiceForm form = FormFor(bytesPerPixel);
    if (blockSize <= 0 || pixels < 0 || bytes.size() <= static_cast<std::size_t>(form.firstBytes))
        return false;  // a block of no pixels never ends; the decoder reads one byte at least
    const BitStream stream(bytes.subspan(static_cast<std::size_t>(form.firstBytes)));
    const int directBits = 1 << form.fsBits;
    std::uint64_t position = 0;
    for (std::int64_t i = 0; i < pixels && position <= stream.Size(); i += blockSize) {
        const int fs = static_cast<int>(stream.At(position) >> (64 - form.fsBits)) - 1;
        position += static_cast<std::uint64_t>(form.fsBits);
        const std::int64_t count = std::min<std::int64_t>(blockSize, pixels - i);
        if (fs == form.fsMax)
            position += static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(directBits);
        else if (fs >= 0)
            position = AfterRiceBlock(stream, position, fs, count);
    }
    return position <= stream.Size();
}
