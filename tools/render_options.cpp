/*
 * Turns argv into RenderOptions in two passes. The first pass looks only for --help, -h and
 * --version and returns at once when any is present. The second pass walks the arguments again,
 * sending each option's value through a small parser that throws UsageError naming the option and
 * what it accepts, and collecting everything else as a name. Settle then checks option
 * combinations, picks the batch or one-file form and fills in jobs. RenderUsage builds the help
 * text once and appends the shared JSON string rule.
 */
#include "tools/render_options.h"

#include <charconv>
#include <cmath>
#include <string>
#include <limits>
#include <string_view>
#include <thread>

#include "support/textutil.h"
#include "tools/json_string.h"

namespace {
// Bounds are held as 64-bit values because ParseInt parses into a 64-bit integer. A text such as
// "3000000000" still parses and then fails the bound check with the range message.
constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
// Caps only an explicit -j. The default that Settle takes from the processor count is not held to
// it.
constexpr int kMostJobs = 1024;

// std::from_chars takes an optional leading minus but no plus sign or spaces. The whole text must
// be consumed, so "12x" and " 12" fail. Example: ParseInt("--lower-pos", "101", 0, 100) throws
// "--lower-pos needs an integer from 0 to 100, not \"101\"".
std::int32_t ParseInt(std::string_view option, std::string_view text, std::int64_t low, std::int64_t high)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError {std::string(option) + " needs an integer from " + std::to_string(low) + " to "
                          + std::to_string(high) + ", not \"" + std::string(text) + "\""};
    // Every caller passes bounds inside the 32-bit range, so a value that passed the check fits
    // the narrower type.
    return static_cast<std::int32_t>(value);
}

// A level: a decimal number (or inf, -inf), read whole; not NaN.
double ParseLevel(std::string_view option, std::string_view text)
{
    double value = 0.0;
    // The default general format takes forms like "1e5", "inf" and "nan". "nan" is refused just
    // below, and a value beyond double's range such as "1e400" comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || std::isnan(value))
        throw UsageError {std::string(option) + " needs a number, not \"" + std::string(text) + "\""};
    return value;
}

// "I/N" with 0 <= I < N.
Shard ParseShard(std::string_view text)
{
    // The first slash splits the text, so "1/2/3" leaves "2/3" as N and fails there.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        throw UsageError {"--shard needs I/N, not \"" + std::string(text) + "\""};
    Shard shard;
    shard.count = ParseInt("--shard N", text.substr(slash + 1), 1, kMax32);
    shard.index = ParseInt("--shard I", text.substr(0, slash), 0, shard.count - 1);
    return shard;
}

// Used only by the one-file form to take the format from the output name's extension. The batch
// form takes it from --format.
std::optional<OutputFormat> FormatOfName(const std::string& name)
{
    const std::string extension = LowerShortString(FileExtension(name));
    if (extension == ".png")
        return OutputFormat::Png;
    if (extension == ".pgm")
        return OutputFormat::Pgm;
    return std::nullopt;
}

AutoContrast ParseAutomatic(std::string_view text)
{
    if (const std::optional<AutoContrast> choice = AutoContrastFromName(text))
        return *choice;
    // The accepted names in this message are written out here, not taken from
    // AutoContrastFromName, so a new name there leaves this text unchanged.
    throw UsageError {"--auto is zscale, minmax, p99.9, p99.5, p99 or p98, not \"" + std::string(text)
                      + "\""};
}

Stretch ParseStretch(std::string_view text)
{
    if (const std::optional<Stretch> stretch = StretchFromName(text))
        return *stretch;
    throw UsageError {"--stretch is linear, sqrt, log or asinh, not \"" + std::string(text) + "\""};
}

// Only these exact lower-case words are accepted, so "PNG" is a usage error even though
// FormatOfName reads the extension through LowerShortString.
OutputFormat ParseFormat(std::string_view text)
{
    if (text == "png")
        return OutputFormat::Png;
    if (text == "pgm")
        return OutputFormat::Pgm;
    throw UsageError {"--format is png or pgm, not \"" + std::string(text) + "\""};
}

// Checks that hold for both forms, and settles the form and its output format.
void Settle(RenderOptions& options, std::vector<std::string>& names, bool formatGiven)
{
    RenderSettings& s = options.settings;
    // One of --lower and --upper without the other is refused. Later checks can therefore test
    // lower alone to mean "explicit levels given".
    if (s.lower.has_value() != s.upper.has_value())
        throw UsageError {"--lower and --upper go together"};
    if (s.lower && (s.lowerPosition || s.upperPosition))
        throw UsageError {"levels and scroll-bar positions exclude each other"};
    if (s.automatic && (s.lower || s.lowerPosition || s.upperPosition))
        throw UsageError {"--auto excludes levels and scroll-bar positions"};
    // A jobs value of 0 can only mean -j was absent, since -j itself needs at least 1.
    // hardware_concurrency may answer 0, so the result is held to at least 1.
    if (options.jobs == 0)
        options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Either -o or --from chooses the batch form. --from without -o then fails the next check.
    const bool batch = !options.outputFolder.empty() || options.listFile;
    if (batch) {
        if (options.outputFolder.empty())
            throw UsageError {"--from needs -o OUTDIR"};
        // With --from the list file supplies the inputs, so an empty list of names is allowed
        // there.
        if (names.empty() && !options.listFile)
            throw UsageError {"no input given"};
        // The records on standard output stay pure JSON Lines; they hold the levels.
        if (s.printLevels && options.jsonLines == "-")
            throw UsageError {"--print-levels and --jsonl - both write to standard output (the records "
                              "hold the levels as \"lower\" and \"upper\")"};
        // Moving the names leaves singleFile false, and the format stays png unless --format gave
        // one.
        options.inputs = std::move(names);
        return;
    }
    // formatGiven is tracked because the default format equals Png and cannot be told from an
    // explicit "--format png". A --shard of "0/1" is indistinguishable from none and passes.
    if (options.recursive || options.skipExisting || options.jsonLines || formatGiven
        || options.shard.count != 1)
        throw UsageError {"-r, --from, --format, --skip-existing, --jsonl and --shard need -o OUTDIR"};
    if (names.size() != 2)
        throw UsageError {names.size() < 2 ? "an input and an output file are needed"
                                           : "one input and one output file only (or -o OUTDIR for many)"};
    // The format comes from the output name alone, e.g. "out.pgm" gives Pgm. Any other extension
    // is a usage error.
    const std::optional<OutputFormat> format = FormatOfName(names[1]);
    if (!format)
        throw UsageError {"the output name must end in .png or .pgm"};
    options.singleFile = true;
    options.input = names[0];
    options.output = names[1];
    options.format = *format;
}
}  // namespace

// Hand-written rather than QCommandLineParser: that one also takes "--lower=5" and bundled
// short options and words its own errors and help, where the usage errors (exit status 2),
// their messages and the usage text here are the tool's interface, fixed by its tests.
RenderOptions ParseRenderOptions(int argc, const char* const* argv)
{
    RenderOptions options;
    RenderSettings& s = options.settings;
    std::vector<std::string> names;
    bool formatGiven = false;
    // This scan sees every argument, including those after "--" and those meant as another
    // option's value. For example, "--color-table -h" still asks for help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
    }
    // Nothing else is parsed or settled, so an unknown option beside --help raises no error, and
    // singleFile stays false with no inputs.
    if (options.help || options.version)
        return options;
    bool optionsEnded = false;  // after "--" every argument is a name
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" counts as a name because it is shorter than two characters. A name starting
        // with "-" otherwise needs "--" before it.
        if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
            names.emplace_back(arg);
            continue;
        }
        // Takes the next argument whatever it looks like, so "--lower -5" reads -5. In "--lower
        // --upper", the text "--upper" is taken as the value and fails as a number.
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= argc)
                throw UsageError {std::string(arg) + " needs a value"};
            return argv[++i];
        };
        // A repeated option overwrites the earlier value, since each branch just assigns.
        if (arg == "--lower")
            s.lower = ParseLevel(arg, value());
        else if (arg == "--upper")
            s.upper = ParseLevel(arg, value());
        else if (arg == "--lower-pos")
            s.lowerPosition = ParseInt(arg, value(), 0, 100);
        else if (arg == "--upper-pos")
            s.upperPosition = ParseInt(arg, value(), 0, 100);
        else if (arg == "--palette-size")
            s.paletteSize = ParseInt(arg, value(), kMin32, kMax32);
        else if (arg == "--no-flip")
            s.flip = false;
        else if (arg == "--max-size")
            s.maxSize = ParseInt(arg, value(), 1, kMax32);
        else if (arg == "--no-metadata")
            s.metadata = false;
        else if (arg == "--auto")
            s.automatic = ParseAutomatic(value());
        else if (arg == "--stretch")
            s.stretch = ParseStretch(value());
        else if (arg == "--color-table")
            s.colorTable = std::string(value());
        else if (arg == "--reversed")
            s.reversed = true;
        else if (arg == "--print-levels")
            s.printLevels = true;
        else if (arg == "--hdu")
            s.image.hdu = ParseInt(arg, value(), 0, kMax32);
        else if (arg == "--plane")
            s.image.plane = ParseInt(arg, value(), 1, kMax32);
        else if (arg == "-j")
            options.jobs = ParseInt(arg, value(), 1, kMostJobs);
        else if (arg == "-o")
            options.outputFolder = value();
        else if (arg == "-r")
            options.recursive = true;
        else if (arg == "--from")
            options.listFile = value();
        else if (arg == "--format") {
            options.format = ParseFormat(value());
            formatGiven = true;
        } else if (arg == "--skip-existing")
            options.skipExisting = true;
        else if (arg == "--jsonl")
            options.jsonLines = value();
        else if (arg == "--shard")
            options.shard = ParseShard(value());
        else if (arg == "--")
            optionsEnded = true;
        else
            throw UsageError {"unknown option " + std::string(arg)};
    }
    // Settle runs only after every argument is read, so combination errors are reported after
    // errors in single options.
    Settle(options, names, formatGiven);
    return options;
}

// The string is a function-local static, built on the first call. The returned pointer stays valid
// for the rest of the program because the string is never changed.
const char* RenderUsage()
{
    static const std::string usage
            = std::string(
                      "usage: velmora-render FILE OUT [options]\n"
                      "       velmora-render [options] -o OUTDIR [-r] [--from LIST] INPUT...\n"
                      "OUT ends in .png or .pgm. An INPUT is a file or a folder (its .fit .fits .fts .bmp "
                      ".fz\n"
                      "and .fit.gz .fits.gz .fts.gz files; -r also those of its sub-folders); LIST names "
                      "one\n"
                      "input a line (\"-\": standard input).\n"
                      "Options:\n"
                      "  --lower L --upper L          display levels: physical values of a float image;\n"
                      "                               of an integer image rounded half to even\n"
                      "  --lower-pos P --upper-pos P  scroll-bar positions 0-100 (default 0 and 100); of a\n"
                      "                               float image Min + (Max - Min) (P/100)^2\n"
                      "  --auto zscale|minmax|p99.9|p99.5|p99|p98\n"
                      "                               levels found from the pixels: zscale, or the central "
                      "share\n"
                      "  --stretch linear|sqrt|log|asinh  the curve between the levels (default linear)\n"
                      "  --color-table FILE           colours from a colour-table file (a shipped one by "
                      "name:\n"
                      "                               heat, cool, rainbow, viridis); the PNG is then RGB\n"
                      "  --reversed                   the colour table's colours in reverse order\n"
                      "  --print-levels               print \"LOWER UPPER\" of each picture on standard "
                      "output\n"
                      "                               (a float image's as the shortest text that reads "
                      "back\n"
                      "                               as the same number)\n"
                      "                               (not with --jsonl -: the records hold the levels)\n"
                      "  --hdu N                      the image of HDU N (0: the primary; default: the "
                      "first\n"
                      "                               image, the primary's or else an extension's)\n"
                      "  --plane K                    plane K (from 1) of a cube (default 1)\n"
                      "  --no-flip                    rows as the viewer shows them with \"Flip\" unchecked\n"
                      "  --palette-size N             the screen's palette size (256: 128 grey levels)\n"
                      "  --max-size N                 scale down to fit N x N (mean of the covered pixels)\n"
                      "  --no-metadata                no Source, Velmora-Levels and FITS-Header text chunks\n"
                      "                               (FITS-Header: at most 1 MiB of cards; a longer header "
                      "is\n"
                      "                               cut there and ends with a line saying so)\n"
                      "  -j N                         worker threads (default: the number of processors)\n"
                      "  --format png|pgm             output format of a batch (default png)\n"
                      "  --skip-existing              leave outputs newer than their input alone\n"
                      "  --jsonl FILE                 one JSON object per file (\"-\": standard output)\n"
                      "  --shard I/N                  only the I-th (from 0) of every N inputs, in sorted "
                      "order\n"
                      "  --help, --version\n"
                      "Every picture is written under a new hidden name (.OUT.part-RANDOM) beside OUT and "
                      "renamed\n"
                      "over OUT when complete; SIGINT and SIGTERM remove these before exiting (status 130, "
                      "143),\n"
                      "and a later run removes those an earlier run left and says so.\n")
            + kJsonStringRule
            + "Exit status: 0 all written, 1 any file or folder failed, 2 a usage error (a LIST that\n"
              "cannot be read included).\n";
    return usage.c_str();
}
