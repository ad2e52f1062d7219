// velmora-render FILE OUT [options]
// velmora-render [options] -o OUTDIR [-r] [--from LIST] INPUT...
// Renders images as the viewer shows them and writes each picture as an 8-bit grey PNG
// (RGB for a colour table that is not grey) or binary PGM. Levels are given, taken from
// the two contrast scroll bars at positions P (0 to 100; 0 and 100 when not given), or
// found from the pixels with --auto; --stretch chooses the curve between them and
// --color-table the colours (a colour-table file or a shipped table's name).
// The rows are the viewer's with "Flip" checked, as it starts; --no-flip gives them
// unchecked. --palette-size is the screen's palette size (SIZEPALETTE): 256 gives the
// 128 grey levels of an 8-bit screen, anything else 256 levels (default 0).
// A file that cannot be loaded is told as "velmora-render: FILE: reason"; the batch form
// tells every failure so and goes on.
// Exit status: 0 written, 1 a file cannot be loaded, rendered or written, 2 a usage error
// or a colour table that cannot be found or read.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "display/colortable.h"
#include "tools/interrupt_cleanup.h"
#include "tools/render_batch.h"
#include "tools/render_file.h"
#include "tools/render_options.h"
#include "tools/temporary_output.h"
#include "velmora_version.h"

namespace {
namespace fs = std::filesystem;
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

int RenderOneFile(const RenderOptions& options, const Palette& palette)
{
    const std::string folder = fs::path(options.output).parent_path().string();
    const std::string name = fs::path(options.output).filename().string();
    for (const std::string& stale : RemoveStaleTemporaries(folder.empty() ? "." : folder, name))
        std::fprintf(stderr, "velmora-render: removed %s, left by an interrupted run\n", stale.c_str());
    const RenderResult result = RenderFile(RenderJob {options.input, options.output, &options.settings,
                                                      &palette, options.format, options.jobs});
    switch (result.failure) {
        case RenderFailure::None:
            if (options.settings.printLevels)
                std::printf("%s\n", LevelsText(result).c_str());
            return 0;
        case RenderFailure::Load:
            std::fprintf(stderr, "velmora-render: %s: %s\n", options.input.c_str(), result.reason.c_str());
            break;
        case RenderFailure::Display:
            std::fprintf(stderr, "%s\n", result.reason.c_str());
            break;
        case RenderFailure::NoPixels:
        case RenderFailure::NoMemory:
            std::fprintf(stderr, "%s: %s\n", options.input.c_str(), result.reason.c_str());
            break;
        case RenderFailure::Write:
            std::fprintf(stderr, "cannot write %s: %s\n", options.output.c_str(), result.reason.c_str());
            break;
    }
    return kFailure;
}
}  // namespace

int main(int argc, char** argv)
{
    RenderOptions options;
    try {
        options = ParseRenderOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "velmora-render: %s\n%s", error.text.c_str(), RenderUsage());
        return kUsageError;
    }
    if (options.help) {
        std::fputs(RenderUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("velmora-render %s\n", kVelmoraVersion);
        return 0;
    }
    RemoveTemporariesOnInterrupt();
    // Files never let an error out; what could escape is the batch's own machinery
    // (threads, output folders) running out of resources.
    try {
        const std::optional<Palette> palette = DisplayRenderPalette(options.settings);
        if (!palette) {
            std::fprintf(stderr, "velmora-render: %s: %s\n", options.settings.colorTable->c_str(),
                         kColorTableFailedMessage);
            return kUsageError;
        }
        return options.singleFile ? RenderOneFile(options, *palette) : RunBatch(options, *palette);
    } catch (const std::bad_alloc&) {
        std::fputs("velmora-render: out of memory\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-render: %s\n", error.what());
    }
    return kFailure;
}
