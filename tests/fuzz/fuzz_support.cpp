#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/bitmap256.h"
#include "display/levels.h"
#include "tests/common/files.h"
#include "tests/display/display_scopes.h"
#include "tests/robustness/buffer_checks.h"

namespace fuzz {
namespace {

// A scratch folder that fails to be made or written ends the process through the
// exception TempFolder throws, which libFuzzer reports like any crash.
struct Scratch {
    TempFolder folder;
    std::string dir = folder.Path() + "/";
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

// The grey palettes of the two kinds of screen: 128 levels (a 256-entry hardware
// palette, top index 127) and 256 levels (top index 255).
const Palette& PaletteOf(bool palettised)
{
    static const Palette palettes[2] = {display_test::GreyPalette(0), display_test::GreyPalette(256)};
    return palettes[palettised ? 1 : 0];
}

// Indices never exceed the top index, and the padding columns past Width are index 0;
// checked on the first and the last row.
void CheckIndices(const Timgbuffer& buffer, const TBitmap256& bitmap, std::int32_t top)
{
    const QImage& picture = bitmap.Picture();
    if (picture.isNull())
        return;
    for (const int y : {0, picture.height() - 1}) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            Require(row[x] <= top, "an index above the top index");
            if (x >= buffer.Width)
                Require(row[x] == 0, "a padding column that is not index 0");
        }
    }
}

}  // namespace

const std::string& ScratchDir() { return TheScratch().dir; }

std::string WriteScratchFile(const std::string& name, std::string_view bytes)
{
    return TheScratch().folder.Write(name, bytes);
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
    RequireNoFault(robustness::BufferFault(buffer), "the buffer describes memory it does not hold");
    const Palette& palette = PaletteOf((selector & 1) != 0);
    const DisplayLevels scrolled
            = LevelsFromPositions(buffer.MaxValue, static_cast<std::int32_t>((selector >> 1) % 101),
                                  static_cast<std::int32_t>((selector >> 8) % 101));
    const std::vector<DisplayLevels> levels = robustness::LevelPairsToCheck(buffer, scrolled);
    // One rendering per call keeps the fuzzer fast (a 16-bit rendering maps all 65536
    // values first); across inputs every pair is taken.
    const DisplayLevels& level = levels[(selector >> 15) % levels.size()];
    TBitmap256 bitmap;
    Require(bitmap.Render(buffer, level.lower, level.upper, palette), "a picture that could not be made");
    RequireNoFault(robustness::PictureFault(buffer, bitmap), "the picture's size");
    CheckIndices(buffer, bitmap, palette.TopIndex());
}

std::uint32_t Selector(std::string_view bytes)
{
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

}  // namespace fuzz
