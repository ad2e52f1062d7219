// All three programs answer --help and --version and exit 0, the viewer even without a
// display; every option their --help names stands in their manual page.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/common/files.h"
#include "tests/tools/program_run.h"
#include "velmora_version.h"

namespace {

struct Program {
    const char* name;
    const char* path;
};

// The options a text names: every -x and --word, as a user would look them up.
std::set<std::string> OptionsIn(const std::string& text)
{
    static const std::regex option(R"((^|[^A-Za-z0-9-])(--?[A-Za-z][A-Za-z0-9-]*))");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert((*it)[2].str());
    return found;
}

// A manual page's text with roff's escaped minus signs as plain ones.
std::string ManualText(const std::string& name)
{
    std::string text = ReadWholeFile(std::string(VELMORA_MANUAL_DIR) + "/" + name + ".1");
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);
    return text;
}

const Program kPrograms[] = {
        {"velmora", VELMORA_VIEWER_PROGRAM},
        {"velmora-info", VELMORA_INFO_PROGRAM},
        {"velmora-render", VELMORA_RENDER_PROGRAM},
};

TEST(CommandLine, EveryProgramAnswersHelpAndVersion)
{
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        // No windowing variables: the viewer must answer before it looks for a display.
        const std::string withoutDisplay
                = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"" + std::string(p.path) + "\" ";
        const ProgramRun version = RunProgram("env", withoutDisplay + "--version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string(p.name) + " " + kVelmoraVersion + "\n");
        const ProgramRun help = RunProgram("env", withoutDisplay + "--help");
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: " + std::string(p.name), 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
    }
}

TEST(CommandLine, EveryOptionOfHelpStandsInTheManualPage)
{
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const ProgramRun help = RunProgram(p.path, "--help");
        ASSERT_EQ(help.status, 0);
        const std::set<std::string> inHelp = OptionsIn(help.out);
        EXPECT_FALSE(inHelp.empty()) << help.out;
        const std::set<std::string> inManual = OptionsIn(ManualText(p.name));
        for (const std::string& option : inHelp)
            EXPECT_TRUE(inManual.count(option)) << option << " is missing from the manual page";
    }
}

TEST(CommandLine, OptionsAreFoundInTextsAsWritten)
{
    EXPECT_EQ(OptionsIn("usage: x FILE [--lower N] -o OUTDIR, -j N (a-b --no-flip)"),
              (std::set<std::string> {"--lower", "--no-flip", "-j", "-o"}));
}

}  // namespace
