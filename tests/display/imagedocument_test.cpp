// The image document: what one load leaves (file, row order, readout), the generation that
// tells every load and flip apart, and the levels and histogram made once per load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/imagedocument.h"
#include "display/pixelcounts.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"

namespace {
// Three columns by four rows, so a row flip puts a different FITS row in every buffer row.
constexpr int kWidth = 3;
constexpr int kHeight = 4;

// 16-bit pixels whose value is 100 × FITS column + FITS row, plus shift.
FitsImage Numbered(int shift)
{
    FitsImage image {16, kWidth, kHeight, {}, {}, std::nullopt};
    // Pixels are pushed row by row from FITS row 1. Column 2 of row 3, for example, holds 203 plus
    // the shift.
    for (int y = 1; y <= kHeight; ++y)
        for (int x = 1; x <= kWidth; ++x)
            image.pixels.push_back(100 * x + y + shift);
    return image;
}

// Each test gets fresh files. The two readable images differ only by 5000 in every value. The
// broken file is one FITS block of 'x', so no header can be read from it.
class Document : public ::testing::Test {
protected:
    TempFolder files;
    std::string first = files.Write("first.fit", FitsBytes(Numbered(0)));
    std::string second = files.Write("second.fit", FitsBytes(Numbered(5000)));
    std::string broken = files.Write("broken.fit", std::string(kFitsBlockSize, 'x'));
    ImageDocument document;
};

TEST_F(Document, EveryLoadAndFlipIsANewGenerationAFailedLoadReadsNothing)
{
    EXPECT_FALSE(document.HasImage());
    // Both counters are recorded before each step, so every change can be checked step by step.
    std::uint64_t generation = document.Generation();
    std::uint64_t load = document.LoadNumber();

    ASSERT_TRUE(document.Load(first, BufferRowOrder::FirstFileRowFirst).ok);
    EXPECT_TRUE(document.HasImage());
    EXPECT_EQ(document.FileName(), first);
    EXPECT_EQ(document.RowOrder(), BufferRowOrder::FirstFileRowFirst);
    EXPECT_EQ(document.Loaded().hdu, 0);
    EXPECT_NE(document.Generation(), generation);
    EXPECT_NE(document.LoadNumber(), load);
    generation = document.Generation();
    load = document.LoadNumber();

    // A flip moves FITS row 1 to the other end of the buffer. That changes the generation but
    // keeps the load number.
    document.Flip();
    EXPECT_EQ(document.RowOrder(), BufferRowOrder::LastFileRowFirst);
    EXPECT_NE(document.Generation(), generation) << "flipped pixels are others";
    EXPECT_EQ(document.LoadNumber(), load) << "of the same load";
    generation = document.Generation();

    // A failed load still counts as a new load and a new generation. The document keeps reporting
    // an image and takes the broken file's name, but a readout finds no image.
    const ImageLoadResult failed = document.Load(broken, BufferRowOrder::LastFileRowFirst);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.failureMessage, std::string(kFitsLoadFailedMessage));
    EXPECT_NE(document.Generation(), generation) << "a failed reader may have changed the buffer";
    EXPECT_NE(document.LoadNumber(), load);
    EXPECT_TRUE(document.HasImage()) << "the earlier image's window still shows the buffer";
    EXPECT_EQ(document.FileName(), broken);
    EXPECT_EQ(document.ReadPicturePixel(0, 0).status, ReadoutStatus::NoImage);

    generation = document.Generation();
    // An edit likewise gives a new generation.
    document.Edit();
    EXPECT_NE(document.Generation(), generation);
}

TEST_F(Document, ReadoutCountsRowsFromTheFilesFirstRowInEitherOrder)
{
    // Buffer row 0 holds FITS row 1 when the first file row is first and FITS row 4 when the last
    // is first. A flip swaps these, so after a flip the last buffer row holds FITS row 1. Column
    // kWidth lies past the three columns and reads as outside.
    struct {
        const char* name;
        BufferRowOrder order;
        bool flipped;
        int column, bufferRow;
        ReadoutStatus status;
        int y;  // the FITS row read
    } cases[] = {
            {"first row first", BufferRowOrder::FirstFileRowFirst, false, 1, 0, ReadoutStatus::Ok, 1},
            {"last row first", BufferRowOrder::LastFileRowFirst, false, 1, 0, ReadoutStatus::Ok, kHeight},
            {"flipped after the load", BufferRowOrder::LastFileRowFirst, true, 2, 0, ReadoutStatus::Ok, 1},
            {"last buffer row", BufferRowOrder::FirstFileRowFirst, true, 0, kHeight - 1, ReadoutStatus::Ok,
             1},
            {"padding column", BufferRowOrder::FirstFileRowFirst, false, kWidth, 0,
             ReadoutStatus::OutsideImage, 1},
    };
    for (const auto& c : cases) {
        // Each case loads afresh, so flips from earlier cases do not carry over.
        ASSERT_TRUE(document.Load(first, c.order).ok) << c.name;
        if (c.flipped)
            document.Flip();
        const PixelReadout readout = document.ReadPicturePixel(c.column, c.bufferRow);
        EXPECT_EQ(readout.status, c.status) << c.name;
        if (c.status != ReadoutStatus::Ok)
            continue;
        // Readout coordinates are 1-based. Column 1 of FITS row 1 is x = 2, y = 1, with value 201.
        EXPECT_EQ(readout.x, c.column + 1) << c.name;
        EXPECT_EQ(readout.y, c.y) << c.name;
        EXPECT_EQ(readout.value.physical, 100 * (c.column + 1) + c.y) << c.name;
    }
}

// The levels and histogram answered from what was made once per load equal those made
// afresh from the buffer, through flips, and a new load never answers with the old ones.
TEST_F(Document, LevelsAndHistogramAreThoseOfTheLoadInTheBuffer)
{
    // The second file's values are 5000 higher, so levels or a histogram kept from the first load
    // would not match.
    for (const std::string& file : {first, second}) {
        ASSERT_TRUE(document.Load(file, BufferRowOrder::LastFileRowFirst).ok);
        for (const bool flip : {false, true}) {
            if (flip)
                document.Flip();
            const Timgbuffer& image = document.Image();
            for (const AutoContrast choice : kAutoContrasts) {
                // The reference levels are computed straight from the current buffer and row
                // order.
                const DisplayLevels expected = AutomaticLevels(image, choice, document.RowOrder());
                const DisplayLevels levels = document.AutomaticLevels(choice);
                EXPECT_EQ(levels.lower, expected.lower) << file << " " << AutoContrastName(choice);
                EXPECT_EQ(levels.upper, expected.upper) << file << " " << AutoContrastName(choice);
            }
            const ValueHistogram expected = MakeValueHistogram(CountPixels(image));
            const ValueHistogram& histogram = document.Histogram();
            EXPECT_EQ(histogram.first, expected.first) << file;
            EXPECT_EQ(histogram.last, expected.last) << file;
            EXPECT_EQ(histogram.counts, expected.counts) << file;
        }
    }
    // The second file's smallest value is at FITS column 1, row 1: 100 + 1 + 5000 = 5101. This
    // shows the histogram follows the latest load.
    EXPECT_EQ(document.Histogram().first, 5101) << "the second file's smallest value";
}

}  // namespace
