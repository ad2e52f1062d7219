// velmora-render's batch form run on a fixture folder of good and broken files: the
// pictures against one-file runs, the record, what is left behind, shards, resuming,
// thumbnails and the text chunks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/files.h"
#include "tests/tools/program_run.h"

namespace {
namespace fs = std::filesystem;
// Root of the fixture files; the build supplies it.
const std::string kData = VELMORA_TEST_DATA_DIR;

// The good inputs (relative to in/) and the broken ones with what the record says.
const std::vector<std::string> kGood = {"int16.png.src/int16.fits", "uint8.fits", "padded_5x3.bmp",
                                        "sub/sip-wcs.fits", "sub/deeper/uint16_bzero32768.fits"};
// All four are made in SetUp: a cut-short copy of int16.fits, a file holding only tables, a
// folder, and a FIFO.
const std::vector<std::string> kBroken = {"truncated.fits", "tables.fits", "x.fits", "y.fits"};
// Why each broken input fails, as the reader says it.
const std::map<std::string, std::string> kWhy = {
        {"truncated.fits", "Die Bilddaten sind unvollständig: 70 Bytes erwartet, 20 gefunden"},
        {"tables.fits", "Die Datei enthält kein Bild"},
        {"x.fits", "Der Name bezeichnet einen Ordner, keine Datei"},
        {"y.fits", "Der Name bezeichnet keine gewöhnliche Datei"},
};

// Each test gets a fresh temporary folder whose in/ holds the good copies (some in subfolders, for
// -r and the output paths), tables.fits and the broken inputs. notes.txt is in there too: it is
// not an image and must get no record.
class RenderBatch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        in_ = Path("in");
        const std::map<std::string, std::string> copies
                = {{"int16.png.src/int16.fits", "fits/int16.fits"},
                   {"uint8.fits", "fits/uint8.fits"},
                   {"padded_5x3.bmp", "bmp/padded_5x3.bmp"},
                   {"sub/sip-wcs.fits", "fits/real/sip-wcs.fits"},
                   {"sub/deeper/uint16_bzero32768.fits", "fits/uint16_bzero32768.fits"},
                   {"tables.fits", "fitskinds/table_only.fits"}};
        for (const auto& [to, from] : copies) {
            // fs::copy_file does not create folders, so the parent of each target is made first.
            fs::create_directories(fs::path(in_ + "/" + to).parent_path());
            fs::copy_file(kData + "/" + from, in_ + "/" + to);
        }
        const std::string whole = ReadWholeFile(kData + "/fits/int16.fits");
        // The 2880-byte header block plus only 20 data bytes; the reader then reports 20 bytes
        // found against the 70 it expects.
        std::ofstream(in_ + "/truncated.fits", std::ios::binary) << whole.substr(0, 2880 + 20);
        fs::create_directory(in_ + "/x.fits");
        // A named pipe is not a regular file. Opening one to read would wait for a writer, so the
        // record's y.fits reason shows that it was turned down without being read.
        ASSERT_EQ(::mkfifo((in_ + "/y.fits").c_str(), 0644), 0);
        std::ofstream(in_ + "/notes.txt") << "not an image";
    }

    std::string Path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    // Standard input comes from input, /dev/null by default, so a run reading standard input gets
    // an empty input rather than waiting. The arguments pass through a shell, which is why every
    // path is Quoted.
    static ProgramRun Run(const std::string& arguments, const std::string& input = "/dev/null")
    {
        return RunProgram(VELMORA_RENDER_PROGRAM, arguments + " <" + Quoted(input));
    }

    // The records of a JSON lines text by input name.
    static std::map<std::string, QJsonObject> Records(const std::string& text)
    {
        // Records keyed by input. A later line with the same input replaces the earlier one, and
        // an empty text gives an empty map.
        std::map<std::string, QJsonObject> records;
        std::size_t at = 0;
        while (at < text.size()) {
            // When the last line has no newline, end is npos and substr takes the rest. A trailing
            // newline ends the loop, because at then equals the size.
            const std::size_t end = text.find('\n', at);
            const QJsonObject o
                    = QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(at, end - at))).object();
            // Every line must parse to a non-empty JSON object; otherwise the line is shown.
            EXPECT_FALSE(o.isEmpty()) << text.substr(at, end - at);
            records[o.value("input").toString().toStdString()] = o;
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return records;
    }

    static std::string OutputOf(const std::string& relative, const std::string& extension = ".png")
    {
        // Replaces everything after the last dot. For example, "int16.png.src/int16.fits" gives
        // "int16.png.src/int16.png", leaving the folder's dot alone. A name with no dot gets the
        // extension appended, since rfind's npos keeps the whole string.
        return relative.substr(0, relative.rfind('.')) + extension;
    }

    // Every file under folder, relative to it.
    static std::set<std::string> FilesUnder(const std::string& folder)
    {
        std::set<std::string> files;
        // Folders are left out, so output subfolders themselves don't count, only the files in
        // them.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
            if (!e.is_directory())
                files.insert(fs::relative(e.path(), folder).string());
        return files;
    }

    QTemporaryDir dir_;
    std::string in_;
};

TEST_F(RenderBatch, GoodFilesAsOneFileRunsBrokenOnesRecordedAndSkipped)
{
    const std::string out = Path("out");
    const ProgramRun run
            = Run("-r -j 2 --lower-pos 5 --upper-pos 70 --jsonl - -o " + Quoted(out) + " " + Quoted(in_));
    // Status 1 because some inputs are broken, even though the good ones are written.
    EXPECT_EQ(run.status, 1) << run.err;
    const std::map<std::string, QJsonObject> records = Records(run.out);
    // Exactly one record per good and broken input; notes.txt gets none.
    EXPECT_EQ(records.size(), kGood.size() + kBroken.size());

    std::set<std::string> expectedFiles;
    for (const std::string& good : kGood) {
        SCOPED_TRACE(good);
        const QJsonObject record = records.at(in_ + "/" + good);
        EXPECT_EQ(record.value("ok"), QJsonValue(true));
        EXPECT_EQ(record.value("output").toString().toStdString(), out + "/" + OutputOf(good));
        EXPECT_GT(record.value("width").toInt(), 0);
        EXPECT_GT(record.value("height").toInt(), 0);
        EXPECT_FALSE(record.value("lower").isNull());
        // The same file rendered alone with the same levels must match the batch's output byte for
        // byte.
        ASSERT_EQ(Run(Quoted(in_ + "/" + good) + " " + Quoted(Path("one.png"))
                      + " --lower-pos 5 --upper-pos 70")
                          .status,
                  0);
        EXPECT_EQ(ReadWholeFile(out + "/" + OutputOf(good)), ReadWholeFile(Path("one.png")))
                << "not as the one-file run wrote it";
        expectedFiles.insert(OutputOf(good));
    }
    for (const std::string& broken : kBroken) {
        SCOPED_TRACE(broken);
        const QJsonObject record = records.at(in_ + "/" + broken);
        EXPECT_EQ(record.value("ok"), QJsonValue(false));
        EXPECT_EQ(record.value("error").toString().toStdString(), kWhy.at(broken));
        // Every failure is also told on standard error as the program name, the input and the
        // reason, ending with a newline.
        EXPECT_NE(run.err.find("velmora-render: " + in_ + "/" + broken + ": " + kWhy.at(broken) + "\n"),
                  std::string::npos)
                << run.err;
    }
    // Nothing partial or temporary, nothing for the broken files.
    EXPECT_EQ(FilesUnder(out), expectedFiles);
}

TEST_F(RenderBatch, AllGoodIsExitStatusZeroAndUnwritableOutputsFail)
{
    // in/ is replaced by one good file, so the first run has nothing to fail and must end with 0.
    fs::remove_all(in_);
    fs::create_directories(in_);
    fs::copy_file(kData + "/fits/uint8.fits", in_ + "/a.fits");
    EXPECT_EQ(Run("-o " + Quoted(Path("out")) + " " + Quoted(in_)).status, 0);
    // An output folder that is a file: the file fails, is told, and the batch ends with 1.
    std::ofstream(Path("blocked")) << "a file";
    // "blocked" is a regular file, so no output can be made under it.
    const ProgramRun blocked = Run("-o " + Quoted(Path("blocked")) + " " + Quoted(in_));
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("velmora-render: " + in_ + "/a.fits: cannot write"), std::string::npos)
            << blocked.err;
}

TEST_F(RenderBatch, ThreeShardsCoverEveryInputExactlyOnce)
{
    // A multiset, so an input recorded by two shards would count twice. Its size matching the
    // input count, together with every count being 1, shows that each input appears in exactly one
    // shard and nothing else appears.
    std::multiset<std::string> seen;
    for (int shard = 0; shard < 3; ++shard) {
        const ProgramRun run = Run("-r --jsonl - --shard " + std::to_string(shard) + "/3 -o "
                                   + Quoted(Path("out")) + " " + Quoted(in_));
        for (const auto& [input, record] : Records(run.out))
            seen.insert(input);
    }
    EXPECT_EQ(seen.size(), kGood.size() + kBroken.size());
    for (const std::string& name : kGood)
        EXPECT_EQ(seen.count(in_ + "/" + name), 1u) << name;
    for (const std::string& name : kBroken)
        EXPECT_EQ(seen.count(in_ + "/" + name), 1u) << name;
}

TEST_F(RenderBatch, SkipExistingLeavesNewerOutputsAlone)
{
    const std::string out = Path("out");
    const std::string arguments = "-r --skip-existing --jsonl - -o " + Quoted(out) + " " + Quoted(in_);
    // 1 because of the broken inputs; this first run writes the good pictures.
    ASSERT_EQ(Run(arguments).status, 1);
    struct stat before { };
    ASSERT_EQ(::stat((out + "/uint8.png").c_str(), &before), 0);

    std::map<std::string, QJsonObject> again = Records(Run(arguments).out);
    for (const std::string& good : kGood)
        EXPECT_EQ(again.at(in_ + "/" + good).value("skipped"), QJsonValue(true)) << good;
    // Broken inputs have no output to keep, so they fail again rather than being skipped.
    for (const std::string& broken : kBroken)
        EXPECT_EQ(again.at(in_ + "/" + broken).value("ok"), QJsonValue(false)) << broken;
    struct stat after { };
    ASSERT_EQ(::stat((out + "/uint8.png").c_str(), &after), 0);
    // Same inode and same mtime: the picture was neither replaced by a new file nor rewritten in
    // place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // An input changed after its picture was written is rendered again.
    const timespec later[2] = {{before.st_mtim.tv_sec + 10, 0}, {before.st_mtim.tv_sec + 10, 0}};
    // Sets the input's access and modification times 10 s past the picture's, making the input
    // newer than its output.
    ASSERT_EQ(::utimensat(AT_FDCWD, (in_ + "/uint8.fits").c_str(), later, 0), 0);
    again = Records(Run(arguments).out);
    EXPECT_EQ(again.at(in_ + "/uint8.fits").value("skipped"), QJsonValue(false));
    EXPECT_EQ(again.at(in_ + "/uint8.fits").value("ok"), QJsonValue(true));
}

TEST_F(RenderBatch, TextChunksReadBack)
{
    const std::string out = Path("out");
    const std::string fits = in_ + "/uint8.fits", bmp = in_ + "/padded_5x3.bmp";
    // Two inputs named directly, both good, so the status must be 0.
    const ProgramRun run = Run("--jsonl - -o " + Quoted(out) + " " + Quoted(fits) + " " + Quoted(bmp));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::map<std::string, QJsonObject> records = Records(run.out);

    const QImage fitsPicture(QString::fromStdString(out + "/uint8.png"));
    EXPECT_EQ(fitsPicture.text("Source").toStdString(), fits);
    const QJsonObject record = records.at(fits);
    // The levels chunk is "lower upper", equal to the record's integer levels.
    EXPECT_EQ(fitsPicture.text("Velmora-Levels"),
              QString("%1 %2").arg(record.value("lower").toInt()).arg(record.value("upper").toInt()));
    // The FITS header travels as its cards joined by newlines, from SIMPLE to END.
    const QStringList cards = fitsPicture.text("FITS-Header").split('\n');
    ASSERT_GE(cards.size(), 2);
    EXPECT_TRUE(cards.front().startsWith("SIMPLE  =")) << cards.front().toStdString();
    EXPECT_EQ(cards.back(), "END");

    const QImage bmpPicture(QString::fromStdString(out + "/padded_5x3.png"));
    EXPECT_EQ(bmpPicture.text("Source").toStdString(), bmp);
    EXPECT_FALSE(bmpPicture.text("Velmora-Levels").isEmpty());
    // A BMP still gets its levels chunk but has no FITS header to carry.
    EXPECT_TRUE(bmpPicture.text("FITS-Header").isEmpty());

    ASSERT_EQ(Run("--no-metadata -o " + Quoted(Path("bare")) + " " + Quoted(fits)).status, 0);
    // --no-metadata leaves no text keys at all.
    EXPECT_TRUE(QImage(QString::fromStdString(Path("bare/uint8.png"))).textKeys().isEmpty());
}

TEST_F(RenderBatch, AListOnStandardInputMadeIntoPgmThumbnails)
{
    const std::string list = Path("list.txt");
    // The list mixes a "\n" ending, a "\r\n" ending and an empty line; it must still give exactly
    // these two outputs, named from the inputs' base names.
    std::ofstream(list) << in_ << "/sub/sip-wcs.fits\n" << in_ << "/int16.png.src/int16.fits\r\n\n";
    const ProgramRun run = Run("--from - --max-size 4 --format pgm -o " + Quoted(Path("out")), list);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesUnder(Path("out")), (std::set<std::string> {"sip-wcs.pgm", "int16.pgm"}));
    for (const char* name : {"out/sip-wcs.pgm", "out/int16.pgm"}) {
        const QImage thumbnail(QString::fromStdString(Path(name)));
        ASSERT_FALSE(thumbnail.isNull()) << name;
        // --max-size 4 brings the longer side down to 4 pixels.
        EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), 4) << name;
    }
}

TEST_F(RenderBatch, PackedFitsNamesInAFolderAreTakenInAnyCase)
{
    const std::string packed = Path("packed");
    fs::create_directories(packed + "/sub");
    // Each name and the file it is, under the packed folder; the output keeps the name under ".gz".
    const std::map<std::string, std::string> copies = {{"sky.fits.gz", "otherimages/float32.fits.gz"},
                                                       {"sub/Upper.FTS.GZ", "otherimages/float32.fits.gz"},
                                                       {"rice.FZ", "otherimages/tiled_rice_1.fits"}};
    for (const auto& [to, from] : copies)
        fs::copy_file(kData + "/" + from, packed + "/" + to);
    // moon.bmp.gz and notes.gz get neither a record nor a failure: the record count equals
    // copies.size() and the status is 0.
    fs::copy_file(kData + "/bmp/padded_5x3.bmp", packed + "/moon.bmp.gz");  // a BMP is never read from gzip
    std::ofstream(packed + "/notes.gz") << "not an image";
    const std::string out = Path("out");
    const ProgramRun run = Run("-r --jsonl - -o " + Quoted(out) + " " + Quoted(packed));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Records(run.out).size(), copies.size());
    // The packed suffix is taken off whatever its case, then the extension is swapped:
    // "sky.fits.gz" gives "sky.fits.png" and "Upper.FTS.GZ" gives "Upper.FTS.png". ".FZ" is itself
    // replaced: "rice.FZ" gives "rice.png".
    const std::map<std::string, std::string> outputs = {{"sky.fits.gz", "sky.fits.png"},
                                                        {"sub/Upper.FTS.GZ", "sub/Upper.FTS.png"},
                                                        {"rice.FZ", "rice.png"}};
    std::set<std::string> expectedFiles;
    for (const auto& [input, output] : outputs) {
        SCOPED_TRACE(input);
        // As with plain files, each packed input rendered alone must give the batch's bytes.
        ASSERT_EQ(Run(Quoted(packed + "/" + input) + " " + Quoted(Path("one.png"))).status, 0);
        EXPECT_EQ(ReadWholeFile(out + "/" + output), ReadWholeFile(Path("one.png")));
        expectedFiles.insert(output);
    }
    EXPECT_EQ(FilesUnder(out), expectedFiles);
}
}  // namespace
