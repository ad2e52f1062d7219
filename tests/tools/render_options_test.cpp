// velmora-render's command line: both forms, the settings they share, and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render_options.h"

namespace {
// Parse puts the program name first, as a real argv has it, so each test lists only the arguments.
// The name is inserted before any c_str pointer is taken, because an insert done later could move
// the strings. Those pointers stay valid for the call, since arguments outlives it.
RenderOptions Parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "velmora-render");
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    return ParseRenderOptions(static_cast<int>(argv.size()), argv.data());
}

// The output name "out.PGM" still selects Pgm, so the extension is matched without regard to case.
// Settings that are not given keep their defaults: metadata on, hdu -1 and plane 1.
TEST(ParseRenderOptions, TheOneFileFormTakesItsFormatFromTheOutputName)
{
    const RenderOptions o
            = Parse({"in.fits", "out.PGM", "--lower", "-5", "--upper", "9", "--no-flip", "-j", "3"});
    EXPECT_TRUE(o.singleFile);
    EXPECT_EQ(o.input, "in.fits");
    EXPECT_EQ(o.output, "out.PGM");
    EXPECT_EQ(o.format, OutputFormat::Pgm);
    EXPECT_EQ(o.settings.lower, -5);
    EXPECT_EQ(o.settings.upper, 9);
    EXPECT_FALSE(o.settings.flip);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.settings.metadata);
    EXPECT_EQ(o.settings.image.hdu, -1);  // the first image
    EXPECT_EQ(o.settings.image.plane, 1);
}

TEST(ParseRenderOptions, HduAndPlaneForBothForms)
{
    const RenderOptions one = Parse({"in.fits", "out.png", "--hdu", "0", "--plane", "7"});
    EXPECT_EQ(one.settings.image.hdu, 0);
    EXPECT_EQ(one.settings.image.plane, 7);
    // In the batch form an option may come before -o. A plane that is not given stays 1.
    const RenderOptions batch = Parse({"--hdu", "2", "-o", "out", "a", "b"});
    EXPECT_EQ(batch.settings.image.hdu, 2);
    EXPECT_EQ(batch.settings.image.plane, 1);
}

TEST(ParseRenderOptions, TheBatchFormTakesEveryNameAsAnInput)
{
    // Options may sit between inputs (-r follows "dir"). After "--" a name that starts with a
    // dash, such as "-odd.fits", is taken as an input and not as an option.
    const RenderOptions o = Parse({"-o", "out", "a.fits", "dir", "-r", "--format", "pgm", "--max-size", "128",
                                   "--no-metadata", "--skip-existing", "--jsonl", "-", "--shard", "2/3",
                                   "--from", "list", "--", "-odd.fits"});
    EXPECT_FALSE(o.singleFile);
    EXPECT_EQ(o.outputFolder, "out");
    EXPECT_EQ(o.inputs, (std::vector<std::string> {"a.fits", "dir", "-odd.fits"}));
    EXPECT_TRUE(o.recursive);
    EXPECT_EQ(o.format, OutputFormat::Pgm);
    EXPECT_EQ(o.settings.maxSize, 128);
    EXPECT_FALSE(o.settings.metadata);
    EXPECT_TRUE(o.skipExisting);
    EXPECT_EQ(o.jsonLines, "-");
    EXPECT_EQ(o.shard.index, 2);
    EXPECT_EQ(o.shard.count, 3);
    EXPECT_EQ(o.listFile, "list");
    EXPECT_GE(o.jobs, 1);  // the number of processors
}

TEST(ParseRenderOptions, AutomaticLevelsStretchAndColourTable)
{
    // "p99.5" maps to Central995. Without these options the automatic levels and the colour table
    // stay unset (nullopt) and the stretch is Linear.
    const RenderOptions o = Parse({"in.fits", "out.png", "--auto", "p99.5", "--stretch", "asinh",
                                   "--color-table", "heat", "--reversed", "--print-levels"});
    EXPECT_EQ(o.settings.automatic, AutoContrast::Central995);
    EXPECT_EQ(o.settings.stretch, Stretch::Asinh);
    EXPECT_EQ(o.settings.colorTable, "heat");
    EXPECT_TRUE(o.settings.reversed);
    EXPECT_TRUE(o.settings.printLevels);
    const RenderOptions plain = Parse({"in.fits", "out.png"});
    EXPECT_EQ(plain.settings.automatic, std::nullopt);
    EXPECT_EQ(plain.settings.stretch, Stretch::Linear);
    EXPECT_EQ(plain.settings.colorTable, std::nullopt);
}

TEST(ParseRenderOptions, HelpAndVersionWinOverEverythingElse)
{
    // --help is still reported when an unknown option comes before it.
    EXPECT_TRUE(Parse({"--bogus", "--help"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
}

TEST(ParseRenderOptions, UsageErrors)
{
    // Each case must throw UsageError. The one-file form refuses -r, --shard and --format. A shard
    // index must be at least 0 and below the count, so 3/3, -1/3, 1/0 and a bare "1" fail. --lower
    // fails without --upper, and zscale fails beside manual levels. An explicit --hdu -1 is
    // refused even though -1 is the parsed default, and a value-taking option given no value
    // fails.
    const std::vector<std::vector<std::string>> cases = {
            {},
            {"in.fits"},
            {"in.fits", "out.jpg"},
            {"in.fits", "out.png", "extra.png"},
            {"in.fits", "out.png", "-r"},
            {"in.fits", "out.png", "--shard", "0/2"},
            {"in.fits", "out.png", "--format", "png"},
            {"-o", "out"},
            {"-o"},
            {"--from", "list"},
            {"-o", "out", "a", "--format", "jpg"},
            {"-o", "out", "a", "--shard", "3/3"},
            {"-o", "out", "a", "--shard", "-1/3"},
            {"-o", "out", "a", "--shard", "1/0"},
            {"-o", "out", "a", "--shard", "1"},
            {"-o", "out", "a", "-j", "0"},
            {"-o", "out", "a", "--max-size", "0"},
            {"-o", "out", "a", "--lower", "1"},
            {"-o", "out", "a", "--lower", "1", "--upper", "2", "--upper-pos", "3"},
            {"-o", "out", "a", "--gamma", "2"},
            {"in.fits", "out.png", "--auto", "p97"},
            {"in.fits", "out.png", "--auto", "99.5"},
            {"in.fits", "out.png", "--auto", "zscale", "--lower", "1", "--upper", "2"},
            {"in.fits", "out.png", "--auto", "zscale", "--upper-pos", "30"},
            {"in.fits", "out.png", "--stretch", "gamma"},
            {"in.fits", "out.png", "--color-table"},
            {"-o", "out", "a", "--print-levels", "--jsonl", "-"},  // plain lines in the records
            {"in.fits", "out.png", "--hdu", "-1"},
            {"in.fits", "out.png", "--plane", "0"},
            {"in.fits", "out.png", "--plane"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        // shown joins the arguments so that a failing case names itself in the test output.
        std::string shown;
        for (const std::string& a : arguments)
            shown += a + " ";
        EXPECT_THROW(Parse(arguments), UsageError) << shown;
    }
}
}  // namespace
