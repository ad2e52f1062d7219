// Which reader a file name goes to, and which message a failed load brings.
#include <gtest/gtest.h>

#include <cstring>

#include "core/imagefile.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"

namespace {

TEST(IsBmpFileName, ExtensionAfterTheLastSeparator)
{
    struct Case {
        const char* name;
        bool bmp;
    };
    // Only an all-lower or all-upper .bmp at the very end counts. Mixed case, a trailing blank,
    // .bmp on a directory before the last slash, or bmp without its dot all give false. A name
    // that is nothing but .bmp gives true.
    const Case cases[] = {
            {"m31.bmp", true},
            {"M31.BMP", true},
            {"dir/x.BMP", true},
            {"a.fits.bmp", true},
            {".bmp", true},
            {"/data/moon.bmp", true},
            {"m31.Bmp", false},
            {"m31.bMP", false},
            {"a.bmp.fits", false},
            {"dir.bmp/m31", false},
            {"noextension", false},
            {"m31.bmp ", false},
            {"m31.fits", false},
            {"m31bmp", false},
            {"C:\\dir.bmp\\m31", false},
            {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBmpFileName(c.name), c.bmp) << '"' << c.name << '"';
}

TEST(LoadImageFile, DispatchAndFailureMessage)
{
    const std::string data = VELMORA_TEST_DATA_DIR;
    TempFolder folder;
    // A real BMP is stored under a mixed-case extension to show that the reader is chosen by name
    // alone. It goes to the FITS reader and fails there.
    const std::string mixedCase = folder.Write("rows.Bmp", ReadWholeFile(data + "/bmp/rows_2x2.bmp"));
    struct Case {
        std::string name;
        bool ok, isBmp;
        const char* message;
    };
    // isBmp follows the name, not the content or whether the file exists. missing.BMP does not
    // exist, yet it reports BMP with the BMP message. A failure message is null whenever the load
    // succeeds.
    const Case cases[] = {
            {data + "/bmp/rows_2x2.bmp", true, true, nullptr},
            {data + "/fits/uint8.fits", true, false, nullptr},
            {data + "/bmp/text_named.bmp", false, true, kBmpLoadFailedMessage},
            {data + "/fits/missing.BMP", false, true, kBmpLoadFailedMessage},
            {data + "/fits/float32.fits", true, false, nullptr},  // through the cfitsio reader
            {mixedCase, false, false, kFitsLoadFailedMessage},    // a BMP named .Bmp goes to the FITS reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timgbuffer buffer;
        const ImageLoadResult result = LoadImageFile(buffer, c.name);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.isBmp, c.isBmp);
        if (c.message == nullptr)
            EXPECT_EQ(result.failureMessage, nullptr);
        else
            EXPECT_STREQ(result.failureMessage, c.message);
    }
    // The exact message texts are pinned here, so any change to their wording breaks this test.
    EXPECT_STREQ(kFitsLoadFailedMessage, "Kann FITS Datei nicht laden");
    EXPECT_STREQ(kBmpLoadFailedMessage, "Kann BMP Datei nicht laden");
}

// Asked for the first file row first, a load leaves what the usual load and one
// FlipVertical leave.
TEST(LoadImageFile, FirstFileRowFirstIsTheUsualLoadFlipped)
{
    const std::string data = VELMORA_TEST_DATA_DIR;
    for (const char* file : {"/fits/uint8.fits", "/fits/int16.fits", "/fits/uint16_bzero32768.fits",
                             "/fits/int32_bzero1000.fits", "/bmp/rows_2x2.bmp", "/bmp/padded_5x3.bmp"}) {
        SCOPED_TRACE(file);
        Timgbuffer usual;
        // The usual load followed by one flip is the reference. The file-order load must match it
        // in pixels, range and sign.
        ASSERT_TRUE(LoadImageFile(usual, data + file).ok);
        usual.FlipVertical();
        Timgbuffer inFileOrder;
        ASSERT_TRUE(LoadImageFile(inFileOrder, data + file, BufferRowOrder::FirstFileRowFirst).ok);
        // With a single row a flip changes nothing, so the check below needs at least two rows.
        ASSERT_GT(usual.Height, 1);
        EXPECT_EQ(PixelValues(inFileOrder), PixelValues(usual));
        EXPECT_EQ(inFileOrder.MaxValue, usual.MaxValue);
        EXPECT_EQ(inFileOrder.MinValue, usual.MinValue);
        EXPECT_EQ(inFileOrder.IsUnsigned, usual.IsUnsigned);
        // The lambda flips usual back to the plain load order. The file-order result must differ
        // from that, which proves no test image reads the same upside down.
        EXPECT_NE(PixelValues(inFileOrder), [&] {
            usual.FlipVertical();
            return PixelValues(usual);
        }()) << "the rows differ, so the order shows";
    }
}

// Skipping the list changes nothing but the list: the same image and pixels, and for an
// image the cfitsio reader read (it chooses from the list) the same list too.
TEST(LoadImageFile, SkippedListingLoadsTheSameImage)
{
    const std::string data = VELMORA_TEST_DATA_DIR;
    struct Case {
        const char* file;
        ImageChoice choice;
        bool listedWhenSkipped;
    };
    // listedWhenSkipped marks the images the cfitsio reader handles, whose image list is filled
    // even when listing is skipped. For the others, skipping leaves an empty list and a plane
    // count of 1.
    const Case cases[] = {
            {"/fits/int16.fits", {}, false},           {"/fits/cube_int16.fits", {}, false},
            {"/fitskinds/several_ext.fits", {}, true}, {"/fitskinds/float32_nan.fits", {}, true},
            {"/fits/cube_int16.fits", {0, 2}, true},   {"/bmp/rows_2x2.bmp", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Timgbuffer listedBuffer, skippedBuffer;
        const ImageLoadResult listed
                = LoadImageFile(listedBuffer, data + c.file, BufferRowOrder::LastFileRowFirst, c.choice);
        const ImageLoadResult skipped
                = LoadImageFile(skippedBuffer, data + c.file, BufferRowOrder::LastFileRowFirst, c.choice,
                                HduListing::Skipped);
        // Both reasons are streamed so that a failing load shows why it failed.
        ASSERT_TRUE(listed.ok && skipped.ok) << listed.reason << skipped.reason;
        EXPECT_EQ(skipped.image.hdu, listed.image.hdu);
        EXPECT_EQ(skipped.image.plane, listed.image.plane);
        ASSERT_EQ(skippedBuffer.Width, listedBuffer.Width);
        ASSERT_EQ(skippedBuffer.Height, listedBuffer.Height);
        ASSERT_EQ(skippedBuffer.BytesPerPixel, listedBuffer.BytesPerPixel);
        // The byte count is computed in size_t rather than in 32-bit int.
        const std::size_t bytes
                = std::size_t(listedBuffer.Width) * listedBuffer.Height * listedBuffer.BytesPerPixel;
        EXPECT_EQ(std::memcmp(skippedBuffer.Data.get(), listedBuffer.Data.get(), bytes), 0);
        // Skipping the list must not change the header cards copied into the buffer either.
        EXPECT_EQ(skippedBuffer.HeaderCards(), listedBuffer.HeaderCards());
        if (c.listedWhenSkipped) {
            EXPECT_EQ(skipped.image.images.size(), listed.image.images.size());
            EXPECT_EQ(skipped.image.planeCount, listed.image.planeCount);
        } else {
            EXPECT_TRUE(skipped.image.images.empty());
            EXPECT_EQ(skipped.image.planeCount, 1);
        }
    }
}

}  // namespace
