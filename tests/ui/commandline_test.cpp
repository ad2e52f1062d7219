// The file named on the viewer's command line reaches the loader as the bytes the system
// knows it by, whether or not they are UTF-8.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/mainform_fixture.h"
#include "ui/commandline.h"

namespace {

// The current folder for the life of the object.
class CurrentFolder {
public:
    // The old folder is saved before changing, and the destructor goes back to it. Copying is
    // deleted so the restore happens exactly once.
    explicit CurrentFolder(const std::string& folder) : outer_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(outer_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path outer_;
};

// The vector is taken by value so data() gives writable char pointers. Those pointers stay alive
// for the call, and the list ends in a null pointer as main's argv does.
std::optional<std::string> FileOf(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return CommandLineFile(static_cast<int>(arguments.size()), argv.data());
}

const std::string kLatin1Name = "m31-\xe9\xff.fits";  // Latin-1 bytes: no UTF-8 text

TEST(CommandLineFile, IsTheFirstArgumentMadeAbsoluteWithItsBytesKept)
{
    const TempFolder folder;
    const CurrentFolder inside(folder.Path());
    // native() keeps the folder's bytes as the system gives them, without any conversion.
    const std::string here = std::filesystem::current_path().native();
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> file;
    };
    // With no argument there is no file. A relative name is joined to the current folder.
    // "sub/../" is collapsed even though "sub" does not exist, so the normalising is purely
    // lexical. An absolute name is kept, and only the first argument counts.
    const Case cases[] = {
            {{"velmora"}, std::nullopt},
            {{"velmora", kLatin1Name}, here + "/" + kLatin1Name},
            {{"velmora", "sub/../" + kLatin1Name}, here + "/" + kLatin1Name},
            {{"velmora", "/data/" + kLatin1Name, "second"}, "/data/" + kLatin1Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(FileOf(c.arguments), c.file);
    }
}

using CommandLineLoad = MainFormTest;

TEST_F(CommandLineLoad, OpensANameThatIsNotUtf8)
{
    FitsImage image {8, 2, 2, {1, 2, 3, 4}, {}, std::nullopt};
    WriteFits(kLatin1Name, image);
    // The image is opened by its relative name from inside the fixture's folder.
    const CurrentFolder inside(files.Path());
    const std::optional<std::string> name = FileOf({"velmora", kLatin1Name});
    ASSERT_TRUE(name);
    form->LoadImage(*name);
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    EXPECT_TRUE(form->Document().HasImage());
    // The loaded buffer's name must equal the resolved bytes exactly, with no re-encoding.
    EXPECT_EQ(form->ImageBuffer().FileName, *name);
    EXPECT_EQ(form->ImageBuffer().Width, 2);
}

}  // namespace
