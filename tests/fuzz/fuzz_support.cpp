#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "display/autolevels.h"
#include "display/bitmap256.h"
#include "display/colortable.h"
#include "display/displaymapping.h"
#include "display/histogram.h"
#include "display/levels.h"
#include "platform/gdi_screen.h"
#include "platform/messages.h"
#include "tests/robustness/buffer_checks.h"

namespace fuzz {
namespace {

struct Scratch {
    Scratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern
                = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velmora-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("velmora fuzz: mkdtemp");
            std::abort();
        }
        dir = pattern + "/";
    }
    ~Scratch()
    {
        for (const std::string& name : files)
            std::remove((dir + name).c_str());
        ::rmdir(dir.c_str());
    }
    std::string dir;
    std::set<std::string> files;
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

// The grey palettes of the two kinds of screen: 128 levels (a 256-entry hardware
// palette, top index 127) and 256 levels (top index 255).
struct Screen {
    std::int32_t paletteSize;
    std::unique_ptr<GdiPalette> palette;
};

Screen MakeScreen(std::int32_t paletteSize)
{
    OverrideScreenSizePalette(paletteSize);
    LOGPALETTE table;
    GreyColorTable(table, false);
    std::unique_ptr<GdiPalette> palette = MakeDisplayPalette(table);
    OverrideScreenSizePalette(std::nullopt);
    return Screen {paletteSize, std::move(palette)};
}

const Screen& ScreenOf(bool palettised)
{
    static const Screen screens[2] = {MakeScreen(0), MakeScreen(256)};
    return screens[palettised ? 1 : 0];
}

void FailOnMessage()
{
    static const bool installed = [] {
        Messages().showMessage = [](const std::string& text) {
            std::fprintf(stderr, "velmora fuzz: unexpected message box \"%s\"\n", text.c_str());
            std::abort();
        };
        return true;
    }();
    (void)installed;
}

// Indices never exceed the top index, and the padding columns past Width are index 0;
// checked on the first and the last row.
void CheckIndices(const Timgbuffer& buffer, const TBitmap256& bitmap, std::int32_t top)
{
    if (bitmap.Picture() == nullptr)
        return;
    const QImage& picture = bitmap.Picture()->Image();
    for (const int y : {0, picture.height() - 1}) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            Require(row[x] <= top, "an index above the top index");
            if (x >= buffer.Width)
                Require(row[x] == 0, "a padding column that is not index 0");
        }
    }
}

// The smallest and largest pixel value as the display reads them, read here pixel by
// pixel; none when the pixels cannot be read.
struct ValueRange {
    std::int64_t count = 0;
    std::int64_t low = 0;
    std::int64_t high = 0;
};

ValueRange RenderUnitRange(const Timgbuffer& buffer)
{
    ValueRange range;
    const std::int32_t size = buffer.PixelSize();
    if (buffer.Data == nullptr || buffer.Width <= 0 || buffer.Height <= 0
        || (size != 1 && size != 2 && size != 4))
        return range;
    range.count = std::int64_t {buffer.Width} * buffer.Height;
    for (std::int64_t k = 0; k < range.count; ++k) {
        std::int64_t value = 0;
        if (size == 1) {
            value = buffer.Data[static_cast<std::size_t>(k)];
        } else if (size == 2) {
            std::uint16_t v;
            std::memcpy(&v, buffer.Data.get() + 2 * k, 2);
            value = v;
        } else {
            std::int32_t v;
            std::memcpy(&v, buffer.Data.get() + 4 * k, 4);
            value = v;
        }
        range.low = k == 0 ? value : std::min(range.low, value);
        range.high = k == 0 ? value : std::max(range.high, value);
    }
    return range;
}

void CheckLevels(const DisplayLevels& levels, const ValueRange& range)
{
    if (range.count == 0) {
        Require(levels.lower == 0 && levels.upper == 0,
                "automatic levels of an image without pixels are not 0");
        return;
    }
    Require(levels.lower >= range.low && levels.upper <= range.high,
            "automatic levels beyond the pixel values");
    Require(levels.lower <= levels.upper, "an automatic lower level above the upper one");
}

}  // namespace

const std::string& ScratchDir() { return TheScratch().dir; }

std::string WriteScratchFile(const std::string& name, std::string_view bytes)
{
    Scratch& scratch = TheScratch();
    scratch.files.insert(name);
    const std::string path = scratch.dir + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    Require(static_cast<bool>(out), "writing a scratch file");
    return path;
}

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "velmora fuzz: check failed: %s\n", what);
    std::abort();
}

void RequireNoFault(const std::string& fault, const char* what)
{
    if (fault.empty())
        return;
    std::fprintf(stderr, "velmora fuzz: check failed: %s: %s\n", what, fault.c_str());
    std::abort();
}

void CheckAndRender(const Timgbuffer& buffer, std::uint32_t selector)
{
    FailOnMessage();
    RequireNoFault(robustness::BufferFault(buffer), "the buffer describes memory it does not hold");
    const Screen& screen = ScreenOf((selector & 1) != 0);
    PaletteSize = screen.paletteSize;
    const DisplayLevels scrolled
            = LevelsFromPositions(buffer.MaxValue, static_cast<std::int32_t>((selector >> 1) % 101),
                                  static_cast<std::int32_t>((selector >> 8) % 101));
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const DisplayLevels levels[] = {
            scrolled,
            {-100, -50},  // percentages of MaxValue for unsigned data, upper below lower
            {-7, -7},     // equal percentages
            {buffer.MaxValue, buffer.MinValue},
            {kMin, kMax},
            {kMax, kMin},
    };
    // One rendering per call keeps the fuzzer fast (a 16-bit rendering maps all 65536
    // values first); across inputs every pair is taken.
    const DisplayLevels& level = levels[(selector >> 15) % std::size(levels)];
    TBitmap256 bitmap;
    bitmap.Render(buffer, level.lower, level.upper, screen.palette.get());
    RequireNoFault(robustness::PictureFault(buffer, bitmap), "the picture's size");
    CheckIndices(buffer, bitmap, TopIndex(PaletteSize));
}

void CheckAutoLevelsAndStretches(const Timgbuffer& buffer, std::uint32_t selector)
{
    const ValueRange range = RenderUnitRange(buffer);
    const RowOrder order = (selector & 2) != 0 ? RowOrder::FirstFileRowFirst : RowOrder::LastFileRowFirst;
    const AutoLevels automatic(buffer);
    for (const AutoContrast choice : kAutoContrasts)
        CheckLevels(automatic.Levels(choice, buffer, order), range);

    const ValueHistogram histogram = MakeValueHistogram(automatic.Counts());
    std::uint64_t counted = 0;
    for (const std::uint64_t count : histogram.counts)
        counted += count;
    Require(counted == static_cast<std::uint64_t>(range.count), "the histogram does not count every pixel");
    Require(histogram.counts.size() <= kHistogramBins, "more histogram bins than asked for");

    if (range.count == 0)
        return;
    const DisplayLevels levels = automatic.Levels(AutoContrast::ZScale, buffer, order);
    const std::int32_t top = (selector & 4) != 0 ? 127 : 255;
    const std::int64_t stride = IndexRowStride(buffer.Width);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride * buffer.Height));
    for (const Stretch stretch : kStretches) {
        const DisplayMapping mapping(buffer, levels.lower, levels.upper, top, stretch);
        mapping.MapRows(buffer, rows.data(), stride);
        for (std::int64_t r = 0; r < buffer.Height; ++r)
            for (std::int64_t c = 0; c < buffer.Width; ++c)
                Require(rows[static_cast<std::size_t>(r * stride + c)] <= top,
                        "a stretched index above the top index");
    }
}

std::uint32_t Selector(std::string_view bytes)
{
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

}  // namespace fuzz
