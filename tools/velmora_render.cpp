// velmora-render FILE OUT [--lower N --upper N | --lower-pos P --upper-pos P] [--no-flip]
//                         [--palette-size N]
// Renders FILE as the viewer shows it and writes the picture as an 8-bit grey PNG or
// binary PGM (by OUT's extension). Levels are given, or taken from the two contrast
// scroll bars at positions P (0 to 100; 0 and 100 when not given). The rows are the
// viewer's with "Flip" checked, as it starts; --no-flip gives them unchecked.
// --palette-size is the screen's palette size (SIZEPALETTE): 256 gives the 128 grey
// levels of an 8-bit screen, anything else 256 levels (default 0).
// Exit status: 0 written, 1 the file cannot be loaded, rendered or written (the
// viewer's message on standard error), 2 a usage error.
#include <QImage>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/imagefile.h"
#include "display/bitmap256.h"
#include "display/colortable.h"
#include "display/levels.h"
#include "display/picturepixels.h"
#include "tools/pngwrite.h"

namespace {
constexpr int kUsageError = 2;
constexpr int kFailure = 1;
constexpr const char* kUsage
        = "usage: velmora-render FILE OUT [--lower N --upper N | --lower-pos P --upper-pos P]\n"
          "                      [--no-flip] [--palette-size N]\n"
          "OUT ends in .png or .pgm; N is a 32-bit integer level, P a scroll-bar position 0-100.\n";

enum class OutputFormat { Png, Pgm };

struct Options {
    std::string input;
    std::string output;
    OutputFormat format = OutputFormat::Png;
    std::optional<std::int32_t> lower;
    std::optional<std::int32_t> upper;
    std::optional<std::int32_t> lowerPosition;
    std::optional<std::int32_t> upperPosition;
    bool flip = true;
    std::int32_t paletteSize = 0;
};

struct UsageError {
    std::string text;
};

std::int32_t ParseInt(std::string_view option, std::string_view text, std::int64_t low, std::int64_t high)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError {std::string(option) + " needs an integer from " + std::to_string(low) + " to "
                          + std::to_string(high) + ", not \"" + std::string(text) + "\""};
    return static_cast<std::int32_t>(value);
}

std::optional<OutputFormat> FormatOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return std::nullopt;
    std::string extension = name.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".png")
        return OutputFormat::Png;
    if (extension == ".pgm")
        return OutputFormat::Pgm;
    return std::nullopt;
}

Options ParseOptions(int argc, char** argv)
{
    constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
    Options options;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= argc)
                throw UsageError {std::string(arg) + " needs a value"};
            return argv[++i];
        };
        if (arg == "--lower")
            options.lower = ParseInt(arg, value(), kMin32, kMax32);
        else if (arg == "--upper")
            options.upper = ParseInt(arg, value(), kMin32, kMax32);
        else if (arg == "--lower-pos")
            options.lowerPosition = ParseInt(arg, value(), 0, 100);
        else if (arg == "--upper-pos")
            options.upperPosition = ParseInt(arg, value(), 0, 100);
        else if (arg == "--palette-size")
            options.paletteSize = ParseInt(arg, value(), kMin32, kMax32);
        else if (arg == "--no-flip")
            options.flip = false;
        else if (arg.size() > 1 && arg.front() == '-')
            throw UsageError {"unknown option " + std::string(arg)};
        else if (files == 0)
            options.input = arg;
        else if (files == 1)
            options.output = arg;
        else
            throw UsageError {"one input and one output file only"};
        files += arg.front() != '-' || arg.size() == 1 ? 1 : 0;
    }
    if (files != 2)
        throw UsageError {"an input and an output file are needed"};
    if (options.lower.has_value() != options.upper.has_value())
        throw UsageError {"--lower and --upper go together"};
    if (options.lower && (options.lowerPosition || options.upperPosition))
        throw UsageError {"levels and scroll-bar positions exclude each other"};
    const std::optional<OutputFormat> format = FormatOf(options.output);
    if (!format)
        throw UsageError {"the output name must end in .png or .pgm"};
    options.format = *format;
    return options;
}

DisplayLevels LevelsFor(const Options& options, const Timgbuffer& image)
{
    if (options.lower)
        return {*options.lower, *options.upper};
    return LevelsFromPositions(image.MaxValue, options.lowerPosition.value_or(0),
                               options.upperPosition.value_or(100));
}

// Each writer gives an empty text when the file is written, else why not.
std::string WritePng(const QImage& picture, const std::string& name)
{
    return WriteGreyPng(
            name, GreyRows {picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()});
}

std::string WritePgm(const QImage& picture, const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return std::strerror(errno);
    bool ok = std::fprintf(file, "P5\n%d %d\n255\n", picture.width(), picture.height()) > 0;
    for (int y = 0; ok && y < picture.height(); ++y)
        ok = std::fwrite(picture.constScanLine(y), 1, static_cast<std::size_t>(picture.width()), file)
                == static_cast<std::size_t>(picture.width());
    const int error = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok)
        return std::strerror(errno);
    return ok ? std::string() : std::strerror(error);
}

int Render(const Options& options)
{
    PaletteColours grey {};
    GreyColorTable(grey, false);
    const Palette palette = MakeDisplayPalette(grey, options.paletteSize);

    Timgbuffer image;
    const ImageLoadResult loaded = LoadImageFile(image, options.input);
    if (!loaded.ok) {
        std::fprintf(stderr, "velmora-render: %s: %s\n", options.input.c_str(), loaded.reason.c_str());
        return kFailure;
    }
    if (options.flip)
        image.FlipVertical();  // the viewer's own flip: "Flip" starts checked

    const DisplayLevels levels = LevelsFor(options, image);
    TBitmap256 bitmap;
    if (!bitmap.Render(image, levels.lower, levels.upper, palette)) {
        std::fprintf(stderr, "%s\n", kCreateBitmapErrorMessage);
        return kFailure;
    }
    if (bitmap.Picture().isNull()) {
        std::fprintf(stderr, "%s: the image has no pixels\n", options.input.c_str());
        return kFailure;
    }
    const QImage picture = GreyPicture(bitmap.Picture(), image.Width);
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: no memory for the picture\n", options.input.c_str());
        return kFailure;
    }
    const std::string error = options.format == OutputFormat::Png ? WritePng(picture, options.output)
                                                                  : WritePgm(picture, options.output);
    if (!error.empty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", options.output.c_str(), error.c_str());
        return kFailure;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "velmora-render: %s\n%s", error.text.c_str(), kUsage);
        return kUsageError;
    }
    try {
        return Render(options);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "velmora-render: %s: out of memory\n", options.input.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-render: %s: %s\n", options.input.c_str(), error.what());
    }
    return kFailure;
}
