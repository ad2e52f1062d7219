// Which files a batch takes, the names its pictures get, and the shards of a list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>

#include <fstream>
#include <set>
#include <sstream>

#include "tools/input_discovery.h"

namespace {
// The extension check ignores case and looks only at the last name part, so "d.fits/readme" is
// refused while "dir.x/c.BmP" passes.
TEST(HasImageExtension, TheFileDialogsExtensionsInAnyCase)
{
    for (const char* yes : {"a.fit", "a.fits", "a.fts", "a.bmp", "A.FITS", "b.Fit", "dir.x/c.BmP", ".fits"})
        EXPECT_TRUE(HasImageExtension(yes)) << yes;
    for (const char* no : {"a.png", "fits", "a.fitsx", "d.fits/readme", "a.", ""})
        EXPECT_FALSE(HasImageExtension(no)) << no;
}

TEST(HasImageExtension, PackedFitsNamesInAnyCase)
{
    for (const char* yes : {"a.fits.gz", "a.fit.gz", "a.fts.gz", "A.FITS.GZ", "b.Fts.Gz", "c.fz", "c.fits.FZ",
                            "d.fz/e.fits.gz", ".fits.gz"})
        EXPECT_TRUE(HasImageExtension(yes)) << yes;
    // Only a FITS name is read from gzip; the extension under ".gz" is that of the last name part.
    for (const char* no :
         {"a.gz", "a.bmp.gz", "a.tar.gz", ".gz", "d.fits/e.gz", "a.fits.gz.txt", "a.fzz", "fz"})
        EXPECT_FALSE(HasImageExtension(no)) << no;
}

TEST(OutputPathFor, ReplacesTheLastExtensionUnderTheFolder)
{
    struct Case {
        const char* folder;
        const char* relative;
        OutputFormat format;
        const char* expected;
    };
    // Only the last extension is replaced, so "a.fits.gz" becomes "a.fits.png", while "r.FZ" loses
    // its only one. A trailing slash on the folder does not double the separator, and a name
    // without a dot gains the new extension.
    for (const Case& c : {Case {"out", "a.fits", OutputFormat::Png, "out/a.png"},
                          Case {"out/", "sub/b.x.FIT", OutputFormat::Pgm, "out/sub/b.x.pgm"},
                          Case {"/o", "noext", OutputFormat::Png, "/o/noext.png"},
                          Case {"o", "d.v1/plain", OutputFormat::Png, "o/d.v1/plain.png"},
                          Case {"o", ".hidden", OutputFormat::Png, "o/.hidden.png"},
                          Case {"o", "sub/.fits", OutputFormat::Pgm, "o/sub/.fits.pgm"},
                          Case {"o", "a.fits.gz", OutputFormat::Png, "o/a.fits.png"},
                          Case {"o", "r.FZ", OutputFormat::Png, "o/r.png"}})
        EXPECT_EQ(OutputPathFor(c.folder, c.relative, c.format), c.expected) << c.relative;
}

class Discovery : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The folder "in/x.fits" is named like an image, to show that discovery goes by the name
        // and not by the kind of entry.
        for (const char* folder : {"in", "in/sub", "in/sub/deeper", "in/x.fits"})
            ASSERT_EQ(::mkdir(Path(folder).c_str(), 0755), 0);
        // notes.txt has no image extension, so it must never show up; c.bmp and d.fit lie one and
        // two levels down for the recursive case.
        for (const char* file : {"in/a.fits", "in/B.FTS", "in/notes.txt", "in/sub/c.bmp",
                                 "in/sub/deeper/d.fit", "in/x.fits/inner.fits", "single.dat"})
            std::ofstream(Path(file)) << "x";
    }
    std::string Path(const std::string& name) const
    {
        // Joins the name under the temporary folder through QTemporaryDir::filePath.
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir dir_;
};

// Collects the relative names in the order DiscoverInputs returned them, so the comparisons also
// check the sorting.
std::vector<std::string> Relatives(const DiscoveredInputs& found)
{
    std::vector<std::string> names;
    for (const RenderInput& input : found.inputs)
        names.push_back(input.relative);
    return names;
}

TEST_F(Discovery, AFolderGivesItsImageEntriesAndRecursionAlsoThoseOfSubFolders)
{
    const DiscoveredInputs flat = DiscoverInputs({Path("in")}, false);
    EXPECT_TRUE(flat.errors.empty());
    // Sorted by path; the folder named x.fits is an input like any other entry so named.
    EXPECT_EQ(Relatives(flat), (std::vector<std::string> {"B.FTS", "a.fits", "x.fits"}));
    EXPECT_EQ(flat.inputs[1].path, Path("in") + "/a.fits");

    // The trailing slash on the folder must not change the relative names.
    const DiscoveredInputs deep = DiscoverInputs({Path("in") + "/"}, true);
    EXPECT_EQ(Relatives(deep),
              (std::vector<std::string> {"B.FTS", "a.fits", "sub/c.bmp", "sub/deeper/d.fit", "x.fits",
                                         "x.fits/inner.fits"}));
}

TEST_F(Discovery, AFileArgumentIsTakenByItsBaseNameWhateverItIs)
{
    const DiscoveredInputs found
            = DiscoverInputs({Path("single.dat"), Path("in/sub/c.bmp"), Path("missing.fits")}, false);
    EXPECT_EQ(Relatives(found), (std::vector<std::string> {"c.bmp", "missing.fits", "single.dat"}));
}

TEST_F(Discovery, AnInputGivenTwiceIsTakenOnce)
{
    const DiscoveredInputs found = DiscoverInputs({Path("in"), Path("in/a.fits"), Path("in")}, false);
    // B.FTS, a.fits (named as a file and found in the folder twice) and x.fits.
    EXPECT_EQ(Relatives(found), (std::vector<std::string> {"B.FTS", "a.fits", "x.fits"}));
}

TEST(ReadNameList, OneNameALineWithoutCarriageReturnsOrEmptyLines)
{
    // The carriage return is stripped, the empty line is dropped, the inner space is kept and the
    // last line counts even without a newline.
    std::istringstream list("a.fits\r\n\nsub/b.fits\nlast name.fit");
    EXPECT_EQ(ReadNameList(list), (std::vector<std::string> {"a.fits", "sub/b.fits", "last name.fit"}));
}

TEST(TakeShard, ShardsOfOneListCoverEveryInputExactlyOnce)
{
    std::vector<RenderInput> inputs;
    for (int k = 0; k < 10; ++k)
        inputs.push_back({"f" + std::to_string(k), "r"});
    for (const int count : {1, 3, 4, 10, 13}) {
        std::multiset<std::string> seen;
        for (int index = 0; index < count; ++index) {
            // Shard index of count takes every count-th input starting at index; for example,
            // index 1 of 3 gives f1, f4 and f7.
            const std::vector<RenderInput> shard = TakeShard(inputs, {index, count});
            for (std::size_t k = 0; k < shard.size(); ++k) {
                EXPECT_EQ(shard[k].path, "f" + std::to_string(index + static_cast<int>(k) * count));
                seen.insert(shard[k].path);
            }
        }
        // With 13 shards of 10 inputs, shards 10 to 12 are empty, and the total must still be 10
        // with no duplicates.
        EXPECT_EQ(seen.size(), inputs.size()) << count << " shards";
        for (const RenderInput& input : inputs)
            EXPECT_EQ(seen.count(input.path), 1u) << input.path << " in " << count << " shards";
    }
}
}  // namespace
