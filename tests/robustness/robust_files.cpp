#include "tests/robustness/robust_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <future>

#include "display/bitmap256.h"
#include "display/levels.h"
#include "tests/common/fitsfiles.h"
#include "tests/display/display_scopes.h"
#include "tests/robustness/buffer_checks.h"

namespace robustness {

std::string GoodFits(int width, int height)
{
    FitsImage image {16, width, height, {}, {}, std::nullopt};
    for (int row = 1; row <= height; ++row)
        for (int column = 1; column <= width; ++column)
            image.pixels.push_back(7 * column + row);
    return FitsBytes(image);
}

void ExpectSoundBufferAndRendering(const Timgbuffer& buffer)
{
    const std::string fault = BufferFault(buffer);
    ASSERT_EQ(fault, "") << "the buffer describes memory it does not hold";
    constexpr std::int64_t kMaxRenderedPixels = std::int64_t {1} << 25;
    if (std::int64_t {buffer.Width} * buffer.Height > kMaxRenderedPixels)
        return;
    const std::vector<DisplayLevels> levels
            = LevelPairsToCheck(buffer, LevelsFromPositions(buffer.MaxValue, 10, 90));
    for (const std::int32_t screenPalette : {0, 256}) {
        const Palette palette = display_test::GreyPalette(screenPalette);
        for (const DisplayLevels& level : levels) {
            SCOPED_TRACE(testing::Message() << "levels " << level.lower << ", " << level.upper
                                            << " on a screen palette of " << screenPalette);
            TBitmap256 bitmap;
            bitmap.Render(buffer, level.lower, level.upper, palette);
            EXPECT_EQ(PictureFault(buffer, bitmap), "");
        }
    }
}

bool FinishesWithin(std::chrono::seconds limit, const std::function<void()>& work, const std::string& fifo)
{
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    done.get();
    return false;
}

std::string Bmp24(std::int32_t width, std::int32_t height, std::size_t pixelBytes)
{
    std::string bytes(54, '\0');
    const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(54 + pixelBytes));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;   // planes
    bytes[28] = 24;  // bits per pixel
    return bytes + std::string(pixelBytes, '\x7f');
}

}  // namespace robustness
