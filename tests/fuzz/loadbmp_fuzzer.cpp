// LoadBmp on arbitrary bytes, then, into the same buffer, the same bytes cut short.
// Each result is checked and rendered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/imgbuffer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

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
    const std::uint32_t selector = fuzz::Selector(bytes);
    Timgbuffer buffer;
    LoadAndRender(buffer, fuzz::WriteScratchFile("first.bmp", bytes), selector);
    const std::size_t cut = size - 1 - selector % (size / 2 + 1);  // drops 1 to about half the bytes
    LoadAndRender(buffer, fuzz::WriteScratchFile("second.bmp", bytes.substr(0, size == 0 ? 0 : cut)),
                  selector >> 3);
    return 0;
}
