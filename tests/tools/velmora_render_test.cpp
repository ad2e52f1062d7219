// velmora-render run on the committed fixtures: its pictures against the reference
// mapping of the same load, and its failures.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/imagefile.h"
#include "display/autolevels.h"
#include "display/colortable.h"
#include "display/displaymapping.h"
#include "display/levels.h"
#include "display/pixelvalues.h"
#include "tests/common/files.h"
#include "tests/display/render_reference.h"
#include "tests/tools/program_run.h"

namespace {
namespace fs = std::filesystem;

// The test data folder comes from a build definition, so the fixtures are found wherever the tests
// run.
const std::string kData = VELMORA_TEST_DATA_DIR;

// Each test gets its own fixture object and so its own fresh TempFolder. Out names a file in that
// folder, and Run starts velmora-render with one argument string that the callers build from
// Quoted pieces.
class VelmoraRender : public testing::Test {
protected:
    std::string Out(const std::string& name) const { return folder_.PathOf(name); }

    ProgramRun Run(const std::string& arguments) const
    {
        return RunProgram(VELMORA_RENDER_PROGRAM, arguments);
    }

    TempFolder folder_;
};

// A binary PGM as velmora-render writes it: "P5", width, height, 255, then the bytes.
QImage ReadPgm(const std::string& name)
{
    // The header is read with >>, so any whitespace between its fields is accepted.
    std::ifstream in(name, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // This consumes the one whitespace byte after "255". Without it the first pixel row would
    // start one byte early and every row would be shifted.
    in.get();
    // Any other header gives a null image, which then fails the size assertion in the test instead
    // of being read as pixels.
    if (magic != "P5" || maxValue != 255 || width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_Grayscale8);
    // Rows are read one at a time because QImage pads each scan line to a 4-byte boundary. A width
    // of 5 therefore cannot be filled with a single read.
    for (int y = 0; y < height; ++y)
        in.read(reinterpret_cast<char*>(image.scanLine(y)), width);
    // A file shorter than width × height bytes leaves the stream failed, and a null image is
    // returned.
    return in ? image : QImage();
}

// The fields after options say how the test rebuilds the expected picture, so they must agree with
// what options asks the program for.
struct RenderCase {
    const char* file;     // under the test data folder
    const char* options;  // besides FILE and OUT
    bool flip;
    // This is 0 or 256, and it is passed to the reference mapping. With 256 the expected greys are
    // doubled.
    std::int32_t screenPalette;
    bool byPositions;
    std::int32_t lower;  // levels, or scroll-bar positions when byPositions
    std::int32_t upper;
};

// The empty-option rows expect the defaults: flip on, scroll-bar positions 0 and 100, and palette
// 0. Lower above upper (-20, -80) must still render. The fractional -4999.5 and 5.0005e3 must give
// the same picture as -5000 and 5000.
const RenderCase kRenderCases[] = {
        {"fits/uint8.fits", "", true, 0, true, 0, 100},
        {"fits/int16.fits", "--lower-pos 10 --upper-pos 60", true, 0, true, 10, 60},
        {"fits/uint16_bzero32768.fits", "--lower 100 --upper 40000", true, 0, false, 100, 40000},
        {"fits/uint16_bzero32768.fits", "--lower -20 --upper -80", true, 0, false, -20, -80},
        {"fits/int32_bzero1000.fits", "--lower -5000 --upper 5000 --no-flip", false, 0, false, -5000, 5000},
        {"fits/int32_bzero1000.fits", "--lower -4999.5 --upper 5.0005e3", true, 0, false, -5000, 5000},
        {"fits/uint32_bzero2147483648.fits", "--lower 0 --upper 2147483647 --palette-size 256", true, 256,
         false, 0, 2147483647},
        {"fits/header144.fits", "--palette-size 256 --upper-pos 30", true, 256, true, 0, 30},
        {"fits/real/sip-wcs.fits", "--lower-pos 5 --upper-pos 35 --no-flip", false, 0, true, 5, 35},
        {"fits/real/scale.fits", "--lower-pos 50 --upper-pos 50", true, 0, true, 50, 50},
        {"bmp/padded_5x3.bmp", "", true, 0, true, 0, 100},
        {"bmp/bgr_10_20_30.bmp", "--lower 5 --upper 25 --palette-size 256", true, 256, false, 5, 25},
};

// This lets gtest show a failing case as its file and options rather than as raw struct bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.file << " " << c.options; }

class VelmoraRenderPictures : public VelmoraRender, public testing::WithParamInterface<RenderCase> { };

// Each case is rendered twice, as PGM and as PNG, and both are compared pixel by pixel with the
// reference mapping of the same load.
TEST_P(VelmoraRenderPictures, AreTheViewersPictureInGrey)
{
    const RenderCase& c = GetParam();
    const std::string input = kData + "/" + c.file;
    const ProgramRun pgm = Run(Quoted(input) + " " + Quoted(Out("out.pgm")) + " " + c.options);
    ASSERT_EQ(pgm.status, 0) << pgm.err;
    // Only the PGM run must keep stderr empty; the PNG run is checked for its status alone.
    EXPECT_EQ(pgm.err, "");
    const ProgramRun png = Run(Quoted(input) + " " + Quoted(Out("out.png")) + " " + c.options);
    ASSERT_EQ(png.status, 0) << png.err;

    Timgbuffer image;
    ASSERT_TRUE(LoadImageFile(image, input).ok);
    // The loaded buffer is flipped here so its rows match the program's default flipped output.
    if (c.flip)
        image.FlipVertical();
    DisplayLevels levels {c.lower, c.upper};
    // Positions are turned into levels from the buffer's MaxValue, just as the program does for
    // --lower-pos and --upper-pos.
    if (c.byPositions)
        levels = LevelsFromPositions(image.MaxValue, c.lower, c.upper);
    const std::vector<std::uint8_t> indices
            = display_test::ReferenceRows(image, levels.lower, levels.upper, c.screenPalette);
    // The reference rows can be longer than Width, so the row length is derived from the vector
    // size divided by the height rather than assumed.
    const std::int64_t stride = static_cast<std::int64_t>(indices.size()) / image.Height;
    // For example, index 40 is expected as grey 80 with the 256 palette, and as grey 40 otherwise.
    const int greyStep = c.screenPalette == 256 ? 2 : 1;  // the 128-level palette: grey 2k

    const QImage fromPgm = ReadPgm(Out("out.pgm"));
    const QImage fromPng
            = QImage(QString::fromStdString(Out("out.png"))).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(fromPgm.size(), QSize(image.Width, image.Height));
    ASSERT_EQ(fromPng.size(), QSize(image.Width, image.Height));
    // ASSERT stops at the first wrong pixel, so one bad picture reports one failure rather than
    // thousands.
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const int grey = indices[static_cast<std::size_t>(y * stride + x)] * greyStep;
            ASSERT_EQ(fromPgm.constScanLine(y)[x], grey) << "PGM at " << x << ", " << y;
            ASSERT_EQ(fromPng.constScanLine(y)[x], grey) << "PNG at " << x << ", " << y;
        }
}

// Named after the file and the options: "uint16_bzero32768_lower_100_upper_40000".
std::string RenderCaseName(const testing::TestParamInfo<RenderCase>& info)
{
    // stem() drops the folder and the extension, leaving for example "uint16_bzero32768".
    const std::string file = fs::path(info.param.file).stem().string();
    std::string name;
    // Letters and digits are kept, and other characters such as '-' and '.' are dropped. Each run
    // of '_' or ' ' becomes a single '_', never at the start. For example, "int32_bzero1000
    // --lower -4999.5 --upper 5.0005e3" becomes "int32_bzero1000_lower_49995_upper_50005e3".
    for (const char c : file + " " + info.param.options)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (c == '_' || c == ' ')
            name += name.empty() || name.back() == '_' ? "" : "_";
    // When options is empty, the space appended after the file leaves a trailing '_', so "uint8_"
    // is cut back to "uint8".
    if (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VelmoraRenderPictures, testing::ValuesIn(kRenderCases), RenderCaseName);

// Automatic levels, a stretch and a colour table: the levels are the shared automatic
// choice's, printed as "LOWER UPPER", and each pixel is the table's colour of the shared
// mapping's index along the stretch (the image's rows as the viewer shows them flipped).
TEST_F(VelmoraRender, AutomaticLevelsStretchAndColourTable)
{
    const std::string input = kData + "/fits/real/sip-wcs.fits";
    const std::string table = std::string(VELMORA_COLORTABLE_DIR) + "/heat.pal";
    const ProgramRun run
            = Run(Quoted(input) + " " + Quoted(Out("c.png")) + " --auto zscale --stretch sqrt --color-table "
                  + Quoted(table) + " --print-levels");
    ASSERT_EQ(run.status, 0) << run.err;

    Timgbuffer image;
    ASSERT_TRUE(LoadImageFile(image, input).ok);
    // The same automatic choice is recomputed on an unflipped load, with the row order the viewer
    // uses, so the two levels must match what the program printed.
    const DisplayLevels levels
            = AutomaticLevels(image, AutoContrast::ZScale, BufferRowOrder::LastFileRowFirst);
    // --print-levels writes exactly the two numbers and a newline to stdout, with std::to_string
    // formatting.
    EXPECT_EQ(run.out, std::to_string(levels.lower) + " " + std::to_string(levels.upper) + "\n");
    PaletteColours colours {};
    ASSERT_TRUE(ReadColorTable(table, colours, false, std::string()));
    const DisplayMapping mapping(image, levels.lower, levels.upper, 255, Stretch::SquareRoot);
    const QImage picture(QString::fromStdString(Out("c.png")));
    ASSERT_EQ(picture.size(), QSize(image.Width, image.Height));
    // A colour table must give a colour picture, so a grey result fails here before any pixel is
    // compared.
    EXPECT_FALSE(picture.isGrayscale());
    image.FlipVertical();  // as "Flip" starts checked
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            // Because the buffer is now flipped, the index y × Width + x follows the picture's
            // rows top-down. The 64-bit multiply keeps large images from overflowing int.
            const std::int32_t value = pixelvalues::ValueAt(image, std::int64_t {y} * image.Width + x);
            ASSERT_EQ(picture.pixel(x, y), colours[mapping.IndexOf(value)]) << "at " << x << ", " << y;
        }
}

// A colour-table file that cannot be read is a usage error, told before any file is read.
TEST_F(VelmoraRender, AnUnreadableColourTableIsRefused)
{
    const std::string input = kData + "/fits/uint8.fits";
    // Both a missing file in the temporary folder and a bare name that is no path must be refused
    // the same way.
    for (const std::string& table : {Out("missing.pal"), std::string("no-such-table")}) {
        const ProgramRun run
                = Run(Quoted(input) + " " + Quoted(Out("x.png")) + " --color-table " + Quoted(table));
        // Status 2 marks a usage error, which sets it apart from the status 1 that load failures
        // give.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "velmora-render: " + table + ": Kann Farbtabelle nicht laden\n");
        // The refusal comes before rendering, so no output file may appear.
        EXPECT_FALSE(fs::exists(Out("x.png")));
    }
}

TEST_F(VelmoraRender, WritesAnEightBitGreyPng)
{
    // An upper-case extension is still recognised as PNG.
    ASSERT_EQ(Run(Quoted(kData + "/fits/int16.fits") + " " + Quoted(Out("grey.PNG"))).status, 0);
    const QImage picture(QString::fromStdString(Out("grey.PNG")));
    EXPECT_EQ(picture.format(), QImage::Format_Grayscale8);
}

TEST_F(VelmoraRender, LoadFailuresSayWhichFileAndWhy)
{
    struct Failure {
        std::string file;
        const char* reason;
    };
    // Options ride in the same string as the file after a space. This relies on the test data path
    // containing no space.
    for (const Failure& f : {Failure {kData + "/fits/missing.fits", "Die Datei existiert nicht"},
                             Failure {kData + "/bmp/text_named.bmp", "Keine BMP-Datei"},
                             Failure {kData + "/fitskinds/table_only.fits", "Die Datei enthält kein Bild"},
                             Failure {kData + "/fitskinds/cube_float32.fits --plane 4",
                                      "Ebene 4 gibt es nicht (das Bild hat 3)"}}) {
        SCOPED_TRACE(f.file);
        // The path ends at the first space, and the rest, including its leading space, is appended
        // as the options.
        const std::string file = f.file.substr(0, f.file.find(' '));
        const std::string options = f.file.substr(file.size());
        const ProgramRun run = Run(Quoted(file) + " " + Quoted(Out("never.png")) + options);
        EXPECT_EQ(run.status, 1);
        // The reason is the loader's German message, compared verbatim after the program name and
        // the path.
        EXPECT_EQ(run.err, "velmora-render: " + file + ": " + f.reason + "\n");
        EXPECT_FALSE(fs::exists(Out("never.png")));
    }
}

TEST_F(VelmoraRender, AnUnwritableOutputIsAFailure)
{
    // A missing output folder makes the write fail after a successful load, so this is status 1,
    // not a usage error.
    const ProgramRun run = Run(Quoted(kData + "/fits/int16.fits") + " " + Quoted(Out("no/such/dir/out.pgm")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

TEST_F(VelmoraRender, UsageErrors)
{
    // in and out end in a space so they can be joined directly.
    const std::string in = Quoted(kData + "/fits/int16.fits") + " ";
    const std::string out = Quoted(Out("u.png")) + " ";
    // The cases cover: no arguments, an input with no output, an unsupported .jpg output, one
    // level without the other, levels mixed with positions, positions outside 0 to 100, text, nan,
    // an overflowing number, an option with no value, an unknown option, and a second output.
    for (const std::string& arguments :
         {std::string(""), in, in + Quoted(Out("u.jpg")), in + out + "--lower 5", in + out + "--upper 5",
          in + out + "--lower 1 --upper 2 --lower-pos 3", in + out + "--lower-pos 101",
          in + out + "--upper-pos -1", in + out + "--lower abc --upper 3", in + out + "--lower nan --upper 3",
          in + out + "--lower 1e999 --upper 3", in + out + "--palette-size", in + out + "--gamma 2",
          in + out + out}) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = Run(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: velmora-render"), std::string::npos) << run.err;
        // Every usage error must stop before anything is written.
        EXPECT_FALSE(fs::exists(Out("u.png")));
    }
}
}  // namespace
