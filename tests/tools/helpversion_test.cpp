// All three programs answer --help and --version and exit 0, the viewer even without a
// display.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/program_run.h"
#include "velmora_version.h"

namespace {

struct Program {
    const char* name;
    const char* path;
};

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

}  // namespace
