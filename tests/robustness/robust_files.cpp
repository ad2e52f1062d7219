/*
 * These are the shared helpers of the robustness tests. GoodFits builds a valid 16-bit image in
 * FITS bytes. ExpectSoundBufferAndRendering first checks that a Timgbuffer's size fields describe
 * only memory it holds, then renders it at several level pairs and screen palettes and checks each
 * picture. FinishesWithin runs a load or read on its own thread with a time limit. If the work
 * blocks on a FIFO, opening the FIFO for writing releases it.
 */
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
    // Pixels are pushed row by row, columns within each row. For 5 × 3 they run from 7·1+1 = 8 to
    // 7·5+3 = 38, so neighbouring pixels differ.
    for (int row = 1; row <= height; ++row)
        for (int column = 1; column <= width; ++column)
            image.pixels.push_back(7 * column + row);
    return FitsBytes(image);
}

void ExpectSoundBufferAndRendering(const Timgbuffer& buffer)
{
    const std::string fault = BufferFault(buffer);
    // ASSERT ends the check here, so a buffer whose sizes describe memory it does not hold is
    // never rendered.
    ASSERT_EQ(fault, "") << "the buffer describes memory it does not hold";
    // 2^25 = 33554432 pixels. The product is taken in 64 bits so that sizes such as 65536 × 65536
    // cannot overflow.
    constexpr std::int64_t kMaxRenderedPixels = std::int64_t {1} << 25;
    if (std::int64_t {buffer.Width} * buffer.Height > kMaxRenderedPixels)
        return;
    const std::vector<DisplayLevels> levels
            = LevelPairsToCheck(buffer, LevelsFromPositions(buffer.MaxValue, 10, 90));
    // Each level pair is rendered with a screen palette of 0 and of 256.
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
        // get() rethrows any exception the work threw, including a fatal gtest failure inside it.
        done.get();
        return true;
    }
    // A non-blocking open for writing succeeds only while a reader has the FIFO open, and that
    // open releases the reader. When it fails, no reader is waiting there.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    // This still waits for the work to end, so it never outlives the values it captured by
    // reference.
    done.get();
    return false;
}

}  // namespace robustness
