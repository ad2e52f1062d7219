// velmora-info FILE [--pixel X Y]...: loads FILE as the viewer would and prints what the
// image buffer then holds as one JSON object, with the readout of each pixel asked for.
// --help and --version print and exit 0.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/imagefile.h"
#include "core/pixelreadout.h"
#include "tools/infojson.h"
#include "tools/json_string.h"
#include "velmora_version.h"

namespace {

constexpr const char* kUsage = "usage: velmora-info FILE [--hdu N] [--plane K] [--pixel X Y]...\n";

// One --pixel pair exactly as typed, passed unchanged to readout.Read.
struct PixelRequest {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Arguments {
    std::string file;
    std::vector<PixelRequest> pixels;
    // Keeps ImageChoice's defaults unless --hdu or --plane sets a field.
    ImageChoice image;
};

// Accepts only a whole argument that from_chars reads as an int32. "12x", "", "+3" and
// out-of-range values give nothing, while "-3" is accepted.
std::optional<std::int32_t> WholeNumber(const char* text)
{
    std::int32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Exactly one FILE, "--pixel X Y" (whole numbers) any number of times, "--hdu N" (from 0)
// and "--plane K" (from 1), before or after it. Hand-written: QCommandLineParser gives an
// option one value, and "--pixel" takes two.
std::optional<Arguments> ParseArguments(int argc, char** argv)
{
    Arguments arguments;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pixel") == 0) {
            // True when fewer than two words follow --pixel.
            if (i + 2 >= argc)
                return std::nullopt;
            const std::optional<std::int32_t> x = WholeNumber(argv[i + 1]);
            const std::optional<std::int32_t> y = WholeNumber(argv[i + 2]);
            if (!x || !y)
                return std::nullopt;
            arguments.pixels.push_back({*x, *y});
            i += 2;
        } else if (std::strcmp(argv[i], "--hdu") == 0 || std::strcmp(argv[i], "--plane") == 0) {
            // The third character tells the two options apart: 'h' only for --hdu.
            const bool hdu = argv[i][2] == 'h';
            // A missing value is a usage error like a bad one, and ++i consumes the value so it is
            // not taken as FILE.
            const std::optional<std::int32_t> number = i + 1 < argc ? WholeNumber(argv[++i]) : std::nullopt;
            // HDU numbers start at 0 and planes at 1, so "--plane 0" is refused.
            if (!number || *number < (hdu ? 0 : 1))
                return std::nullopt;
            (hdu ? arguments.image.hdu : arguments.image.plane) = *number;
        } else if (!haveFile) {
            arguments.file = argv[i];
            haveFile = true;
        } else {
            // A second bare word is a usage error, since only one FILE is taken.
            return std::nullopt;
        }
    }
    if (!haveFile)
        return std::nullopt;
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version count only as the sole argument; next to anything else, ParseArguments
    // treats them as the FILE.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%sPrints what the viewer makes of FILE as one JSON object; each --pixel X Y adds the\n"
                    "FITS pixel (1-based, y counted from the file's first row) with its physical value\n"
                    "and sky position (\"value\" null for an undefined pixel). --hdu N takes the image of\n"
                    "HDU N (0: the primary; default: the first image), --plane K plane K of a cube.\n%s"
                    "Exit status: 0 loaded, 1 the load failed, 2 a usage error.\n",
                    kUsage, kJsonStringRule);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("velmora-info %s\n", kVelmoraVersion);
        return 0;
    }
    const std::optional<Arguments> arguments = ParseArguments(argc, argv);
    if (!arguments) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        Timgbuffer buffer;
        const ImageLoadResult result
                = LoadImageFile(buffer, arguments->file, BufferRowOrder::LastFileRowFirst, arguments->image);
        std::vector<PixelReadout> pixels;
        if (!arguments->pixels.empty()) {
            // After a failed load the requested pixels are still read, from a default
            // ImageReadout, so the JSON lists each one asked for.
            const ImageReadout readout = result.ok
                    ? ReadoutAfterLoad(buffer, result.isBmp ? ImageOrigin::Bmp : ImageOrigin::Fits)
                    : ImageReadout();
            for (const PixelRequest& pixel : arguments->pixels)
                pixels.push_back(readout.Read(buffer, BufferRowOrder::LastFileRowFirst, pixel.x, pixel.y));
        }
        // The JSON goes out even when the load failed. The pixel list is passed only when --pixel
        // was given, and the image choice only for a file that is not BMP.
        WriteInfoJson([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); },
                      buffer, result.ok, result.isBmp, result.reason,
                      arguments->pixels.empty() ? nullptr : &pixels, result.isBmp ? nullptr : &result.image);
        std::fputc('\n', stdout);
        // A failed load still exits 1 after the JSON, with the reason repeated on stderr.
        if (!result.ok) {
            std::fprintf(stderr, "velmora-info: %s: %s\n", arguments->file.c_str(), result.reason.c_str());
            return 1;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "velmora-info: %s: out of memory\n", arguments->file.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-info: %s: %s\n", arguments->file.c_str(), error.what());
    }
    return 1;
}
