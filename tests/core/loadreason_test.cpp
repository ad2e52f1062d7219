// Every failed load says why in one short German sentence, for FITS and BMP alike: the
// buffer keeps it, and the reader chosen by name hands it on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/imagefile.h"
#include "core/imgbuffer.h"
#include "tests/common/bmpfiles.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"

namespace {

// A FITS file of an 8-bit 3 × 2 image with the given BITPIX text and data bytes.
std::string Fits(const std::string& bitpix, const std::string& width, const std::string& data)
{
    std::vector<std::string> cards = ImageCards(bitpix, width, "2");
    cards.push_back("END");
    return HeaderBlocks(cards) + data;
}

// Makes the input in folder and returns its name.
using MakeInput = std::function<std::string(const TempFolder& folder)>;

std::string Written(const TempFolder& folder, const std::string& name, const std::string& bytes)
{
    return folder.Write(name, bytes);
}

// A file of length bytes that holds only header bytes: the rest is a hole, so a picture
// of gigabytes costs no disk.
std::string Sparse(const TempFolder& folder, const std::string& name, const std::string& header, off_t length)
{
    const std::string path = folder.Write(name, header);
    if (::truncate(path.c_str(), length) != 0)
        throw std::runtime_error("cannot extend " + path);
    return path;
}

struct ReasonCase {
    const char* name;
    MakeInput make;
    std::string reason;
};

const ReasonCase kCases[] = {
        {"MissingFile", [](const TempFolder& f) { return f.PathOf("missing.fits"); },
         "Die Datei existiert nicht"},
        {"MissingFolder", [](const TempFolder& f) { return f.PathOf("no/such.fits"); },
         "Die Datei existiert nicht"},
        {"Folder",
         [](const TempFolder& f) {
             ::mkdir(f.PathOf("folder.fits").c_str(), 0700);
             return f.PathOf("folder.fits");
         },
         "Der Name bezeichnet einen Ordner, keine Datei"},
        {"Fifo",
         [](const TempFolder& f) {
             ::mkfifo(f.PathOf("pipe.fits").c_str(), 0600);
             return f.PathOf("pipe.fits");
         },
         "Der Name bezeichnet keine gewöhnliche Datei"},
        {"TextFile", [](const TempFolder& f) { return Written(f, "text.fits", std::string(3000, 'x')); },
         "Keine FITS-Datei: die erste Karte ist nicht SIMPLE"},
        // Float and 64-bit images go on to the cfitsio reader, which tells what is wrong here.
        {"FloatImage", [](const TempFolder& f) { return Written(f, "f.fits", Fits("-32", "3", "")); },
         "Die Bilddaten sind unvollständig: 24 Bytes erwartet, 0 gefunden"},
        {"DoubleImage", [](const TempFolder& f) { return Written(f, "d.fits", Fits("-64", "3", "abc")); },
         "Die Bilddaten sind unvollständig: 48 Bytes erwartet, 3 gefunden"},
        {"SixtyFourBitIntegers",
         [](const TempFolder& f) { return Written(f, "l.fits", Fits("64", "3", "")); },
         "Die Bilddaten sind unvollständig: 48 Bytes erwartet, 0 gefunden"},
        {"OtherBitpix", [](const TempFolder& f) { return Written(f, "o.fits", Fits("12", "3", "")); },
         "BITPIX 12 wird nicht unterstützt (nur 8, 16 und 32)"},
        {"ShortTextFile", [](const TempFolder& f) { return Written(f, "text.fits", "just some text\n"); },
         "Keine FITS-Datei: die erste Karte ist nicht SIMPLE"},
        {"EmptyFile", [](const TempFolder& f) { return Written(f, "empty.fits", ""); },
         "Keine FITS-Datei: die erste Karte ist nicht SIMPLE"},
        {"HeaderCutShort",
         [](const TempFolder& f) { return Written(f, "h.fits", Fits("8", "3", "").substr(0, 100)); },
         "Der Header endet vor der END-Karte"},
        {"DataCutShort", [](const TempFolder& f) { return Written(f, "c.fits", Fits("8", "3", "abcd")); },
         "Die Bilddaten sind unvollständig: 6 Bytes erwartet, 4 gefunden"},
        {"NegativeWidth", [](const TempFolder& f) { return Written(f, "n.fits", Fits("8", "-3", "")); },
         "Ungültige Bildgröße: NAXIS1 oder NAXIS2 ist negativ"},
        {"TooLarge", [](const TempFolder& f) { return Written(f, "t.fits", Fits("16", "2000000000", "")); },
         "Das Bild ist zu groß für einen Puffer (höchstens 2 GiB)"},
        // An axis length that does not fit 32 bits is refused, never cut to a part of it.
        {"WidthBeyond32Bits",
         [](const TempFolder& f) { return Written(f, "w.fits", Fits("8", "8589934594", "")); },
         "NAXIS1 ist zu groß (höchstens 2147483647)"},
        {"HeightBeyond32Bits",
         [](const TempFolder& f) {
             std::vector<std::string> cards = ImageCards("8", "3", "4294967298");
             cards.push_back("END");
             return Written(f, "h32.fits", HeaderBlocks(cards));
         },
         "NAXIS2 ist zu groß (höchstens 2147483647)"},
        {"NegativeBeyond32Bits",
         [](const TempFolder& f) { return Written(f, "m.fits", Fits("8", "-99999999999", "")); },
         "Ungültige Bildgröße: NAXIS1 oder NAXIS2 ist negativ"},
        {"BmpMissing", [](const TempFolder& f) { return f.PathOf("missing.bmp"); },
         "Die Datei existiert nicht"},
        {"BmpNotABitmap", [](const TempFolder& f) { return Written(f, "text.bmp", "just some text"); },
         "Keine BMP-Datei"},
        {"BmpCutShort", [](const TempFolder& f) { return Written(f, "cut.bmp", Bmp24(4, 4, 20)); },
         "Die BMP-Datei ist abgeschnitten"},
        {"BmpWithoutPixels", [](const TempFolder& f) { return Written(f, "empty.bmp", Bmp24(0, 4, 0)); },
         "Das Bild hat keine Pixel"},
        {"BmpTooLarge",
         [](const TempFolder& f) {
             return Sparse(f, "huge.bmp", BmpHeader(40000, 30000), 54 + 120000LL * 30000);
         },
         "Das Bild ist zu groß für einen Puffer (höchstens 2 GiB)"},
        // Run-length codes of a few bytes that claim 16000 × 16000 pixels are not decoded.
        {"BmpRunLengthClaimsTooMuch",
         [](const TempFolder& f) {
             return Written(f, "rle.bmp",
                            BmpHeader(16000, 16000, 8, 1, 4) + std::string(1024, '\0') + "\0\1\0\1");
         },
         "Die komprimierte BMP-Datei beschreibt ein unglaubhaft großes Bild"},
};

class LoadReason : public testing::TestWithParam<ReasonCase> { };

TEST_P(LoadReason, IsRecordedAndHandedOn)
{
    const ReasonCase& c = GetParam();
    TempFolder folder;
    const std::string name = c.make(folder);
    Timgbuffer buffer;
    const ImageLoadResult result = LoadImageFile(buffer, name);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(buffer.LastLoadError, c.reason);
    EXPECT_EQ(result.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Failures, LoadReason, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A successful load leaves no reason from an earlier failure, for either reader.
TEST(LoadReason, ASuccessClearsIt)
{
    TempFolder folder;
    Timgbuffer buffer;
    EXPECT_FALSE(buffer.LoadFits(folder.PathOf("missing.fits")));
    ASSERT_FALSE(buffer.LastLoadError.empty());
    ASSERT_TRUE(buffer.LoadFits(folder.Write("good.fits", Fits("8", "3", "abcdef"))));
    EXPECT_EQ(buffer.LastLoadError, "");
    EXPECT_FALSE(buffer.LoadBmp(folder.PathOf("missing.bmp")));
    ASSERT_TRUE(buffer.LoadBmp(folder.Write("good.bmp", Bmp24(2, 2, 16))));
    EXPECT_EQ(buffer.LastLoadError, "");
}

}  // namespace
