// LoadBmp on arbitrary bytes, then, into the same buffer, the same bytes cut short.
// Each result is checked and rendered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/imgbuffer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::int64_t kMaxDecodedPixels = std::int64_t {1} << 22;

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Inputs that make Qt's decoder set up a large picture before the import can refuse it
// are slow under the sanitizers (their shadow memory), not wrong, and are skipped:
//  - run-length pictures, which may rightly be far larger than their files (end-of-picture
//    and jump codes leave pixels out);
//  - info headers of a size Qt does not know, which it reads in the old 16-bit form while
//    the import reads them in the 40-byte form (the import then refuses the picture).
bool DecoderMakesALargePicture(std::string_view bytes)
{
    if (bytes.size() < 34)
        return false;
    const std::uint32_t infoSize = Little(bytes, 14, 4);
    if (infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124) {
        const std::uint32_t compression = Little(bytes, 30, 4);
        const std::int64_t width = std::abs(std::int64_t {static_cast<std::int32_t>(Little(bytes, 18, 4))});
        const std::int64_t height = std::abs(std::int64_t {static_cast<std::int32_t>(Little(bytes, 22, 4))});
        return (compression == 1 || compression == 2) && width * height > kMaxDecodedPixels;
    }
    return infoSize != 12 && std::int64_t {Little(bytes, 18, 2)} * Little(bytes, 20, 2) > kMaxDecodedPixels;
}

void LoadAndRender(Timgbuffer& buffer, const std::string& path, std::uint32_t selector)
{
    const std::string fileName = buffer.FileName;
    const std::int32_t width = buffer.Width;
    const std::int32_t height = buffer.Height;
    if (buffer.LoadBmp(path))
        fuzz::Require(buffer.FileName == path && buffer.BytesPerPixel == 2 && buffer.MaxValue <= 255,
                      "a loaded BMP is a 2-byte image of values up to 255 under the new name");
    else
        fuzz::Require(buffer.FileName == fileName && buffer.Width == width && buffer.Height == height,
                      "a refused BMP leaves the buffer as it was");
    fuzz::CheckAndRender(buffer, selector);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (DecoderMakesALargePicture(bytes))
        return -1;  // not kept in the corpus
    const std::uint32_t selector = fuzz::Selector(bytes);
    Timgbuffer buffer;
    LoadAndRender(buffer, fuzz::WriteScratchFile("first.bmp", bytes), selector);
    const std::size_t cut = size - 1 - selector % (size / 2 + 1);  // drops 1 to about half the bytes
    LoadAndRender(buffer, fuzz::WriteScratchFile("second.bmp", bytes.substr(0, size == 0 ? 0 : cut)),
                  selector >> 3);
    return 0;
}
