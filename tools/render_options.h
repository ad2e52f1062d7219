#pragma once
// velmora-render's command line: the one-file form FILE OUT and the batch form
// -o OUTDIR INPUT..., and the rendering settings both share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/imagechoice.h"
#include "display/autolevels.h"
#include "display/stretch.h"

enum class OutputFormat { Png, Pgm };

// How every picture is rendered and written.
struct RenderSettings {
    // Levels, set together: a float image's in physical units, an integer image's rounded
    // half to even and held to the 32-bit range (IntegerLevel).
    std::optional<double> lower;
    std::optional<double> upper;
    std::optional<std::int32_t> lowerPosition;  // scroll-bar positions 0 to 100
    std::optional<std::int32_t> upperPosition;
    bool flip = true;                       // the viewer's "Flip", checked as it starts
    std::int32_t paletteSize = 0;           // the screen's SIZEPALETTE answer
    std::optional<std::int32_t> maxSize;    // thumbnails fit maxSize × maxSize
    bool metadata = true;                   // tEXt chunks with the source and its header
    std::optional<AutoContrast> automatic;  // levels found from the pixels instead
    Stretch stretch = Stretch::Linear;
    // a colour-table file or a shipped table's name; the grey ramp without
    std::optional<std::string> colorTable;
    bool reversed = false;     // the table's colours in reverse order
    bool printLevels = false;  // "LOWER UPPER" of each picture on standard output
    ImageChoice image;         // --hdu and --plane: which image of each file
};

// Which 1 of every count inputs this run takes (index from 0).
struct Shard {
    std::int32_t index = 0;
    std::int32_t count = 1;
};

struct RenderOptions {
    RenderSettings settings;
    OutputFormat format = OutputFormat::Png;
    int jobs = 0;  // worker threads; 0 until parsed: the number of processors
    bool help = false;
    bool version = false;

    // The one-file form.
    bool singleFile = false;
    std::string input;
    std::string output;

    // The batch form.
    std::string outputFolder;
    std::vector<std::string> inputs;  // files and folders
    bool recursive = false;
    std::optional<std::string> listFile;  // --from: one name a line; "-" is standard input
    bool skipExisting = false;
    std::optional<std::string> jsonLines;  // --jsonl: "-" is standard output
    Shard shard;
};

struct UsageError {
    std::string text;
};

// The command line as options; throws UsageError for anything it cannot take. --help
// and --version are taken alone, whatever else is given.
RenderOptions ParseRenderOptions(int argc, const char* const* argv);

// The usage text --help prints and usage errors end with.
const char* RenderUsage();
