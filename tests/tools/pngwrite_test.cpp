// The PNG writer: files read back by Qt's reader pixel for pixel (grey and RGB, rows
// upside down, rows longer than a deflated piece), the chunk layout and CRCs checked by
// hand, the same bytes on any number of threads, text chunks, the row filter it chooses,
// and its failures.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/common/case_names.h"
#include "tests/common/files.h"
#include "tools/pngwrite.h"

namespace {
namespace fs = std::filesystem;

// Noise: uniform random bytes (incompressible); Sky: a noisy background; ClippedSky: the
// same cut to black and white; Gradient: a smooth ramp.
enum class Pattern { Noise, Sky, ClippedSky, Gradient, Constant };

// Pixel storage together with the row view pointing into it; rows stays valid only while bytes
// keeps its buffer.
struct Picture {
    std::vector<std::uint8_t> bytes;
    PngRows rows;
};

// width × height pixels of the pattern in rows of bytesPerLine bytes; the bytes past
// width in each row hold 0xEE, which must never reach the file.
Picture MakePicture(std::int32_t width, std::int32_t height, std::ptrdiff_t bytesPerLine, Pattern pattern)
{
    Picture p;
    p.bytes.assign(static_cast<std::size_t>(bytesPerLine * height), 0xEE);
    // The fixed seed makes each pattern the same bytes on every run, so filter choices and byte
    // comparisons repeat.
    std::mt19937 rng(7);
    std::normal_distribution<double> sky(40.0, 15.0);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            int v = 0;
            switch (pattern) {
                case Pattern::Noise:
                    // The low eight bits of each draw give uniform bytes that deflate cannot
                    // shrink.
                    v = static_cast<int>(rng() & 0xFF);
                    break;
                case Pattern::Gradient:
                    // The value rises by one for every three steps of x + 2y, so neighbours along
                    // a row differ by 0 or 1 modulo 256 after the cast to a byte.
                    v = (x + 2 * y) / 3;
                    break;
                case Pattern::Sky:
                    // Normal draws around 40 with spread 15, held within 0..255.
                    v = std::clamp(static_cast<int>(sky(rng)), 0, 255);
                    break;
                case Pattern::ClippedSky:
                    // The same draws thresholded at 50, so only 0 and 255 remain.
                    v = std::clamp(static_cast<int>(sky(rng)), 0, 255) > 50 ? 255 : 0;
                    break;
                case Pattern::Constant:
                    v = 93;
                    break;
            }
            p.bytes[static_cast<std::size_t>(y * bytesPerLine + x)] = static_cast<std::uint8_t>(v);
        }
    // first is the top row and the step is positive, so rows run top down.
    p.rows = PngRows {p.bytes.data(), width, height, bytesPerLine};
    return p;
}

// Indexes from rows.first by the signed row step, so y counts rows in the order the view presents
// them.
std::uint8_t PixelAt(const PngRows& rows, int x, int y) { return rows.first[y * rows.bytesPerLine + x]; }

// Reads a four-byte big-endian integer, the byte order of PNG chunk lengths and CRCs.
std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t {p[0]} << 24 | std::uint32_t {p[1]} << 16 | std::uint32_t {p[2]} << 8 | p[3];
}

std::vector<std::uint8_t> ReadFile(const std::string& name)
{
    const std::string bytes = ReadWholeFile(name);
    return {bytes.begin(), bytes.end()};
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// The chunks after the signature; fails the test on a bad signature, length or CRC.
std::vector<Chunk> ReadChunks(const std::vector<std::uint8_t>& file)
{
    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t at = 8;
    // Each chunk is a 4-byte length, a 4-byte type, length data bytes and a 4-byte CRC, 12 +
    // length bytes in all; fewer than 12 bytes left ends the walk.
    while (at + 12 <= file.size()) {
        const std::uint32_t length = BigEndian32(&file[at]);
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "chunk longer than the file";
            return chunks;
        }
        const std::uint8_t* type = &file[at + 4];
        // The CRC covers the type and data but not the length, computed with zlib's crc32 from a
        // zero start.
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, type, 4 + length));
        EXPECT_EQ(BigEndian32(type + 4 + length), crc) << "CRC of chunk " << chunks.size();
        chunks.push_back({std::string(reinterpret_cast<const char*>(type), 4),
                          std::vector<std::uint8_t>(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    // Leftover bytes too short for a chunk frame stop the loop early; this check catches them.
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

// Gives each test its own temporary folder; Out names a file inside it.
class GreyPng : public testing::Test {
protected:
    std::string Out(const std::string& name) const { return folder_.PathOf(name); }

    TempFolder folder_;
};

struct RoundTripCase {
    const char* what;
    std::int32_t width;
    std::int32_t height;
    std::ptrdiff_t bytesPerLine;
    Pattern pattern;
};

// Covers one pixel, a single row or column, rows padded past width, and large smooth, sky and
// noise pictures.
const RoundTripCase kRoundTrips[] = {
        {"one pixel", 1, 1, 1, Pattern::Constant},
        {"one column", 1, 9, 4, Pattern::Gradient},
        {"one row", 37, 1, 40, Pattern::Noise},
        {"rows with padding", 5, 3, 8, Pattern::Gradient},
        {"smooth", 300, 200, 300, Pattern::Gradient},
        {"sky", 301, 77, 304, Pattern::Sky},
        {"clipped sky", 301, 77, 304, Pattern::ClippedSky},
        {"noise over several IDAT chunks", 700, 600, 700, Pattern::Noise},
};

class GreyPngRoundTrip : public GreyPng, public testing::WithParamInterface<RoundTripCase> { };

TEST_P(GreyPngRoundTrip, ReadsBackAsTheSameGreyPixels)
{
    const RoundTripCase& c = GetParam();
    const Picture picture = MakePicture(c.width, c.height, c.bytesPerLine, c.pattern);
    ASSERT_EQ(WritePng(Out("p.png"), picture.rows), "");
    // Qt's reader decodes the file independently of the writer, so agreement checks the encoding
    // itself.
    const QImage read(QString::fromStdString(Out("p.png")), "png");
    ASSERT_FALSE(read.isNull());
    // An 8-bit grey PNG must load as Grayscale8, not as a palette or colour image.
    EXPECT_EQ(read.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(read.size(), QSize(c.width, c.height));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(read.constScanLine(y)[x], PixelAt(picture.rows, x, y)) << "at " << x << ", " << y;
}

// Test names come from each case's description through CaseName.
INSTANTIATE_TEST_SUITE_P(Pictures, GreyPngRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return CaseName(info.param.what);
                         });

TEST(ChooseRowFilter, NoiseStaysAsItIsAndSmoothRowsBecomeDifferences)
{
    struct FilterCase {
        Pattern pattern;
        PngRowFilter expected;
    };
    // Sky and clipped sky are expected unfiltered and the gradient with Sub; the 520-byte rows
    // carry 8 padding bytes each.
    for (const FilterCase c :
         {FilterCase {Pattern::Sky, PngRowFilter::None}, FilterCase {Pattern::ClippedSky, PngRowFilter::None},
          FilterCase {Pattern::Gradient, PngRowFilter::Sub}}) {
        const Picture picture = MakePicture(512, 300, 520, c.pattern);
        EXPECT_EQ(ChooseRowFilter(picture.rows), c.expected) << static_cast<int>(c.pattern);
    }
}

// The layout by hand: signature, IHDR of an 8-bit grey picture, IDAT chunks whose joined
// data inflate to one filter byte and width bytes per row, IEND; every CRC right.
TEST_F(GreyPng, ChunksHeaderAndFilteredRowsAreWellFormed)
{
    for (const Pattern pattern : {Pattern::Sky, Pattern::Gradient}) {
        SCOPED_TRACE(static_cast<int>(pattern));
        const Picture picture = MakePicture(700, 600, 704, pattern);
        ASSERT_EQ(WritePng(Out("c.png"), picture.rows), "");
        const std::vector<Chunk> chunks = ReadChunks(ReadFile(Out("c.png")));
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front().type, "IHDR");
        EXPECT_EQ(chunks.front().data, std::vector<std::uint8_t>({0, 0, 2, 188, 0, 0, 2, 88, 8, 0, 0, 0, 0}));
        if (pattern == Pattern::Sky) {
            // The sky's 420,600 filtered bytes barely compress, so more than one IDAT chunk must
            // lie between IHDR and IEND.
            EXPECT_GE(chunks.size(), 4u) << "the sky's data spread over several IDAT chunks";
        }
        EXPECT_EQ(chunks.back().type, "IEND");
        EXPECT_TRUE(chunks.back().data.empty());
        std::vector<std::uint8_t> deflated;
        // Every chunk between the first and the last must be IDAT; their data are joined because
        // one zlib stream runs across them.
        for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].type, "IDAT");
            deflated.insert(deflated.end(), chunks[i].data.begin(), chunks[i].data.end());
        }
        // 601 × 700 + 1 = 420,701 bytes is 101 more than the expected 600 × 701 = 420,600, so
        // surplus output fails either the return code or the size check.
        std::vector<std::uint8_t> inflated(601 * 700 + 1);
        uLongf size = inflated.size();
        ASSERT_EQ(uncompress(inflated.data(), &size, deflated.data(), deflated.size()), Z_OK);
        ASSERT_EQ(size, 600u * 701u);
        // Every row must carry the same filter byte; the check handles 0 (None) and otherwise Sub.
        const auto filter = static_cast<std::uint8_t>(ChooseRowFilter(picture.rows));
        for (int y = 0; y < 600; ++y) {
            const std::uint8_t* line = &inflated[static_cast<std::size_t>(y) * 701];
            ASSERT_EQ(line[0], filter) << "row " << y;
            for (int x = 0; x < 700; ++x) {
                const std::uint8_t left = x > 0 ? PixelAt(picture.rows, x - 1, y) : 0;
                // Sub stores each byte minus its left neighbour modulo 256, with 0 taken as the
                // left neighbour of the first pixel.
                const std::uint8_t expected = filter == 0
                        ? PixelAt(picture.rows, x, y)
                        : static_cast<std::uint8_t>(PixelAt(picture.rows, x, y) - left);
                ASSERT_EQ(line[x + 1], expected) << "at " << x << ", " << y;
            }
        }
    }
}

// Red from x, green from y, blue from both: smooth in each channel.
std::vector<std::uint8_t> RgbPicture(std::int32_t width, std::int32_t height, bool noisy)
{
    // Three bytes per pixel with no padding, so a row is width × 3 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3);
    std::mt19937 rng(3);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 3];
            // The cast wraps x, y and x + y modulo 256, so each channel changes by at most one
            // from pixel to pixel along a row.
            p[0] = static_cast<std::uint8_t>(noisy ? rng() : x);
            p[1] = static_cast<std::uint8_t>(noisy ? rng() : y);
            p[2] = static_cast<std::uint8_t>(noisy ? rng() : x + y);
        }
    return bytes;
}

TEST_F(GreyPng, RgbRowsReadBackAsTheSameColours)
{
    for (const bool noisy : {false, true}) {
        SCOPED_TRACE(noisy ? "noise" : "smooth");
        const std::int32_t width = 301, height = 77;
        const std::vector<std::uint8_t> bytes = RgbPicture(width, height, noisy);
        // The fifth member selects RGB; the row step is the packed width × 3 bytes.
        const PngRows rows {bytes.data(), width, height, width * 3, PngColour::Rgb};
        EXPECT_EQ(ChooseRowFilter(rows), noisy ? PngRowFilter::None : PngRowFilter::Sub);
        ASSERT_EQ(WritePng(Out("rgb.png"), rows), "");
        const QImage read(QString::fromStdString(Out("rgb.png")), "png");
        ASSERT_EQ(read.size(), QSize(width, height));
        EXPECT_FALSE(read.isGrayscale());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 3];
                ASSERT_EQ(read.pixel(x, y), qRgb(p[0], p[1], p[2])) << "at " << x << ", " << y;
            }
    }
}

// Pieces are cut from the filtered rows whatever the threads: the file is the same.
TEST_F(GreyPng, AnyNumberOfThreadsWritesTheSameBytes)
{
    // 5,000,000 pixels plus 2,500 filter bytes over 2,097,152-byte pieces gives about 2.39, so two
    // pieces are full and the last is partial.
    const Picture picture = MakePicture(2000, 2500, 2000, Pattern::Sky);  // about 2.4 pieces
    std::vector<std::uint8_t> first;
    for (const int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        PngWriteOptions options;
        options.threads = threads;
        ASSERT_EQ(WritePng(Out("t.png"), picture.rows, options), "");
        const std::vector<std::uint8_t> bytes = ReadFile(Out("t.png"));
        if (first.empty())
            first = bytes;
        // Every run is compared with the single-thread file written first.
        EXPECT_TRUE(bytes == first) << "differs from one thread's file";
    }
    const QImage read(QString::fromStdString(Out("t.png")), "png");
    ASSERT_EQ(read.size(), QSize(2000, 2500));
    // Every seventh row is checked; rows are contiguous here because bytesPerLine equals width.
    for (int y = 0; y < 2500; y += 7)
        ASSERT_EQ(std::memcmp(read.constScanLine(y), picture.rows.first + y * 2000, 2000), 0) << "row " << y;
}

// A row longer than a deflated piece (2 MiB) is cut between pieces; a negative row step
// writes the rows bottom up. (Qt's reader takes rows of up to a million pixels: RGB makes
// them long enough.)
TEST_F(GreyPng, LongRowsAndRowsUpsideDown)
{
    // 900,000 RGB pixels make a 2,700,000-byte row, longer than one 2,097,152-byte piece yet under
    // Qt's million-pixel row limit.
    constexpr std::int32_t kWidth = 900'000;
    constexpr std::ptrdiff_t kRowBytes = 3 * kWidth;
    const std::vector<std::uint8_t> bytes = RgbPicture(kWidth, 3, false);
    // first points at the last stored row and the negative step walks back, so the file's row y is
    // stored row 2 − y, as checked below.
    const PngRows upsideDown {bytes.data() + 2 * kRowBytes, kWidth, 3, -kRowBytes, PngColour::Rgb};
    PngWriteOptions options;
    options.threads = 2;
    ASSERT_EQ(WritePng(Out("long.png"), upsideDown, options), "");
    const QImage read(QString::fromStdString(Out("long.png")), "png");
    ASSERT_EQ(read.size(), QSize(kWidth, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &bytes[(2 - y) * kRowBytes + 3 * x];
            ASSERT_EQ(read.pixel(x, y), qRgb(p[0], p[1], p[2])) << "at " << x << ", " << y;
        }
}

TEST_F(GreyPng, TextChunksReadBackAndInvalidOnesAreRefused)
{
    const Picture picture = MakePicture(4, 2, 4, Pattern::Gradient);
    PngWriteOptions options;
    // The Source text holds a Latin-1 byte, which Qt reads back as Latin-1; the header text holds
    // a newline.
    options.texts
            = {{"Source", "in/M\xFCller.fits"}, {"Velmora-Levels", "-5 300"}, {"FITS-Header", "A = 1\nEND"}};
    ASSERT_EQ(WritePng(Out("t.png"), picture.rows, options), "");
    const QImage read(QString::fromStdString(Out("t.png")), "png");
    EXPECT_EQ(read.text("Source"), QString::fromLatin1("in/M\xFCller.fits"));
    EXPECT_EQ(read.text("Velmora-Levels"), "-5 300");
    EXPECT_EQ(read.text("FITS-Header"), "A = 1\nEND");

    // Refused in turn are an empty keyword, an 80-character keyword, leading or trailing space,
    // two spaces in a row, a tab, DEL and a NUL byte in the text.
    for (const PngText& bad :
         {PngText {"", "x"}, PngText {std::string(80, 'k'), "x"}, PngText {" lead", "x"},
          PngText {"trail ", "x"}, PngText {"two  spaces", "x"}, PngText {"tab\tkey", "x"},
          PngText {"del\x7Fkey", "x"}, PngText {"ok", std::string("nul\0inside", 10)}}) {
        SCOPED_TRACE(bad.keyword);
        EXPECT_FALSE(IsValidPngText(bad));
        options.texts = {bad};
        // One refused text fails the whole write, and no file is left behind.
        EXPECT_NE(WritePng(Out("bad.png"), picture.rows, options), "");
        EXPECT_FALSE(fs::exists(Out("bad.png")));
    }
    // 79 characters is the longest keyword accepted; a Latin-1 letter is allowed in a keyword and
    // a newline in the text.
    EXPECT_TRUE(IsValidPngText({std::string(79, 'k'), ""}));
    EXPECT_TRUE(IsValidPngText({"Latin \xE9 one", "any\ntext"}));
}

TEST_F(GreyPng, FailuresAreToldAndLeaveNoFile)
{
    const Picture picture = MakePicture(4, 2, 4, Pattern::Gradient);
    // A folder that does not exist makes the write fail with a message.
    EXPECT_NE(WritePng(Out("no/such/folder/x.png"), picture.rows), "");
    // Zero width, zero height and null pixel data are each refused.
    for (const PngRows empty : {PngRows {picture.bytes.data(), 0, 2, 4},
                                PngRows {picture.bytes.data(), 4, 0, 4}, PngRows {nullptr, 4, 2, 4}}) {
        EXPECT_NE(WritePng(Out("empty.png"), empty), "");
        EXPECT_FALSE(fs::exists(Out("empty.png")));
    }
}

// Writes rows to name with the file-size limit at limitBytes, and ends the process with
// 0 when the writer told of the failure and removed the file, else with 1.
[[noreturn]] void WriteBeyondTheFileSizeLimit(const std::string& name, const PngRows& rows, rlim_t limitBytes)
{
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
    // The soft and hard limits are both set to limitBytes, so the process cannot raise the limit
    // back.
    const rlimit limit {limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool told = !WritePng(name, rows).empty();
    // _Exit ends the process at once, without static destructors or atexit handlers, leaving the
    // exit code as the only result.
    std::_Exit(told && !fs::exists(name) ? 0 : 1);
}

// A write the system refuses part-way is told, and the half-written file is removed.
TEST_F(GreyPng, AWriteRefusedPartWayIsAFailureAndLeavesNoFile)
{
    const Picture picture = MakePicture(700, 600, 700, Pattern::Noise);
    // EXPECT_EXIT runs the writer in a child process, so the size limit and the ignored signal
    // stay out of the test runner. 1000 bytes is far below what 420,000 incompressible pixels
    // need, so the write fails part-way.
    EXPECT_EXIT(WriteBeyondTheFileSizeLimit(Out("cut.png"), picture.rows, 1000), testing::ExitedWithCode(0),
                "");
}
}  // namespace
