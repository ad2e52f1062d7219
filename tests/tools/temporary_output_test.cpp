// Whole outputs: the temporary beside the final name is created exclusively (nothing
// already under its name is opened or followed), replaces the final name only when
// committed, and is told from a live run's when a later run cleans up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/common/files.h"
#include "tools/temporary_output.h"

namespace {
namespace fs = std::filesystem;

// Both are 16 characters from the hex digits, the shape RandomNameSuffix gives, so they form names
// that IsTemporaryName accepts.
const std::string kFirst(16, '0');
const std::string kSecond(16, '1');

// Gives kFirst, then kSecond, then kSecond again.
std::function<std::string()> TwoSuffixes()
{
    // The counter lives in a shared_ptr, so every copy of the returned function advances the same
    // count.
    auto calls = std::make_shared<int>(0);
    return [calls] { return (*calls)++ == 0 ? kFirst : kSecond; };
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string WriteAndCommit(TemporaryOutput& output, const std::string& bytes)
{
    // Commit returns an error text, and the tests take an empty one as success.
    std::fputs(bytes.c_str(), output.Stream());
    return output.Commit();
}

TEST(TemporaryOutput, NeverOpensOrFollowsWhatIsAlreadyUnderItsName)
{
    enum class Planted { LinkToFile, DanglingLink, File };
    for (const Planted planted : {Planted::LinkToFile, Planted::DanglingLink, Planted::File}) {
        SCOPED_TRACE(static_cast<int>(planted));
        const TempFolder folder;
        const std::string target = folder.PathOf("target");
        const std::string finalName = folder.PathOf("out.png");
        // taken is the name that the first suffix would give. Planting a link or a file under it
        // forces Create to pass over it.
        const std::string taken = TemporaryNameFor(finalName, kFirst);
        if (planted == Planted::LinkToFile)
            folder.Write("target", "precious");
        if (planted == Planted::File)
            folder.Write(fs::path(taken).filename().string(), "planted");
        else
            ASSERT_EQ(::symlink(target.c_str(), taken.c_str()), 0);

        std::string error;
        const std::unique_ptr<TemporaryOutput> output
                = TemporaryOutput::Create(finalName, error, TwoSuffixes());
        ASSERT_NE(output, nullptr) << error;
        // Create must move on to the second suffix rather than open, truncate or follow what is
        // under the first.
        EXPECT_EQ(output->Name(), TemporaryNameFor(finalName, kSecond));
        ASSERT_EQ(WriteAndCommit(*output, "picture"), "");

        EXPECT_EQ(ReadWholeFile(finalName), "picture");
        if (planted == Planted::LinkToFile)
            EXPECT_EQ(ReadWholeFile(target), "precious");
        if (planted == Planted::DanglingLink)
            EXPECT_FALSE(fs::exists(target)) << "the link was followed";
        if (planted == Planted::File)
            EXPECT_EQ(ReadWholeFile(taken), "planted");
        else
            EXPECT_TRUE(fs::is_symlink(taken));
    }
}

TEST(TemporaryOutput, TheFinalNameChangesOnlyOnCommit)
{
    const TempFolder folder;
    const std::string finalName = folder.Write("out.png", "old");
    std::string error;
    {
        const std::unique_ptr<TemporaryOutput> abandoned = TemporaryOutput::Create(finalName, error);
        ASSERT_NE(abandoned, nullptr) << error;
        std::fputs("half a picture", abandoned->Stream());
        // The flush puts the bytes into the temporary, so the check shows that written data still
        // leaves out.png unchanged.
        std::fflush(abandoned->Stream());
        EXPECT_EQ(ReadWholeFile(finalName), "old");
    }
    // Destroying an uncommitted output removes its temporary and leaves the final name as it was.
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string> {"out.png"}) << "the temporary is removed";

    const std::unique_ptr<TemporaryOutput> output = TemporaryOutput::Create(finalName, error);
    ASSERT_NE(output, nullptr) << error;
    // A temporary made with the default suffixes matches the pattern that later runs clean up.
    EXPECT_TRUE(IsTemporaryName(fs::path(output->Name()).filename().string()));
    ASSERT_EQ(WriteAndCommit(*output, "new"), "");
    EXPECT_EQ(ReadWholeFile(finalName), "new");
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string> {"out.png"});
}

TEST(TemporaryOutput, RandomSuffixesDiffer)
{
    const std::string a = RandomNameSuffix();
    const std::string b = RandomNameSuffix();
    EXPECT_EQ(a.size(), 16u);
    // The suffix must be exactly 16 lowercase hex digits, and two calls in a row must differ.
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

TEST(IsTemporaryName, OnlyThisProgramsPatterns)
{
    struct Case {
        std::string name;
        bool temporary;
    };
    // A name is accepted only when it is hidden, has a non-empty name before ".part-", and ends in
    // exactly 16 lowercase hex digits or in digits-dash-digits. Only the last ".part-" counts.
    const Case cases[] = {
            {".a.png.part-0123456789abcdef", true},
            {".a.png.part-1234-0", true},  // the form of earlier versions
            {".a.part-b.png.part-00000000000000ff", true},
            {"a.png.part-0123456789abcdef", false},  // not hidden
            {".a.png.part-0123456789ABCDEF", false},
            {".a.png.part-0123456789abcde", false},
            {".a.png.part-12-", false},
            {".a.png.part-x-1", false},
            {"..part-0123456789abcdef", false},
            {".a.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTemporaryName(c.name), c.temporary) << c.name;
}

TEST(RemoveStaleTemporaries, RemovesWhatNoLiveRunHolds)
{
    const TempFolder folder;
    std::string error;
    // live is held by this process, so cleanup must keep its temporary until the Commit at the
    // end.
    const std::unique_ptr<TemporaryOutput> live = TemporaryOutput::Create(folder.PathOf("live.png"), error);
    ASSERT_NE(live, nullptr) << error;
    const std::string stale = folder.Write(".a.png.part-0123456789abcdef", "left");
    const std::string old = folder.Write(".b.png.part-77-3", "left");
    folder.Write("target", "precious");
    ASSERT_EQ(
            ::symlink(folder.PathOf("target").c_str(), folder.PathOf(".c.png.part-fedcba9876543210").c_str()),
            0);
    // The suffix "mine" fits neither accepted form, so the cleanup never touches this file.
    folder.Write(".d.png.part-mine", "someone else's");

    // Given a final name, only that name's temporaries are removed, here just the old-form one for
    // b.png. The call returns the paths it removed.
    EXPECT_EQ(RemoveStaleTemporaries(folder.Path(), "b.png"), std::vector<std::string> {old});
    // Without a name every stale match is removed. The symlink with a temporary's name and the
    // live temporary both stay, and the link's target is left untouched.
    EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), std::vector<std::string> {stale});
    EXPECT_EQ(NamesIn(folder.Path()),
              (std::set<std::string> {fs::path(live->Name()).filename().string(), "target",
                                      ".c.png.part-fedcba9876543210", ".d.png.part-mine"}));
    EXPECT_EQ(ReadWholeFile(folder.PathOf("target")), "precious");
    EXPECT_EQ(WriteAndCommit(*live, "done"), "");
}
}  // namespace
