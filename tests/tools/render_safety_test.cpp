// velmora-render under hostile surroundings: planted links, a process killed at the
// write, a write that fails, interrupts mid-batch, leftovers of earlier runs, unreadable
// folders and lists, names that are not UTF-8, and a header longer than a text chunk holds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/tools/program_run.h"
#include "tools/temporary_output.h"

namespace {
namespace fs = std::filesystem;
// Both paths come from build-time macros: the folder of test data and the program under test.
const std::string kData = VELMORA_TEST_DATA_DIR;
const std::string kRender = VELMORA_RENDER_PROGRAM;

// Names of the temporaries anywhere under folder.
std::vector<std::string> TemporariesUnder(const std::string& folder)
{
    // The walk descends every level under folder and keeps the full path of each entry whose file
    // name IsTemporaryName accepts. recursive_directory_iterator throws when folder does not
    // exist, so callers check that first.
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        if (IsTemporaryName(e.path().filename().string()))
            names.push_back(e.path().string());
    return names;
}

std::string Fixture(const std::string& name) { return kData + "/fits/" + name; }

TEST(RenderSafety, AProcessKilledAtTheWriteLeavesTheOldPictureAndTheNextRunCleansUp)
{
    const TempFolder folder;
    const std::string out = folder.Write("out.png", "the old picture");
    // The fault variable makes the program die before it renames its temporary onto out. The test
    // reads -1 from WaitForExit as a killed process.
    const pid_t pid = StartProgram(kRender, {Fixture("uint8.fits"), out},
                                   {"VELMORA_RENDER_FAULT=kill-before-rename"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid), -1) << "killed";
    EXPECT_EQ(ReadWholeFile(out), "the old picture");
    const std::vector<std::string> left = TemporariesUnder(folder.Path());
    // Exactly one temporary must remain, and out must still hold the old bytes.
    ASSERT_EQ(left.size(), 1u) << "the whole temporary, never the final name";

    // The rerun must tell which leftover it removed, leave no temporaries and write a picture that
    // Qt can load over the old bytes.
    const ProgramRun rerun = RunProgram(kRender, Quoted(Fixture("uint8.fits")) + " " + Quoted(out));
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_NE(rerun.err.find("removed " + left[0] + ", left by an interrupted run"), std::string::npos)
            << rerun.err;
    EXPECT_TRUE(TemporariesUnder(folder.Path()).empty());
    EXPECT_FALSE(QImage(QString::fromStdString(out)).isNull());
}

TEST(RenderSafety, AFailedWriteLeavesTheOldPictureInBothForms)
{
    // A file size limit fails the write as a full disk does (the signal it sends ignored).
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "one file");
        const TempFolder folder;
        // The batch form writes header144.png into the folder, so both forms aim at this same
        // file.
        const std::string out = folder.Write("header144.png", "the old picture");
        const std::string command = batch
                ? "-o " + Quoted(folder.Path()) + " " + Quoted(Fixture("header144.fits"))
                : Quoted(Fixture("header144.fits")) + " " + Quoted(out);
        // ulimit -f 2 caps the size of written files. Ignoring SIGXFSZ makes an oversized write
        // fail with EFBIG ("File too large") instead of killing the shell's child. exec "$0" "$@"
        // then replaces the shell with the program, with kRender as $0 and the command as its
        // arguments.
        const ProgramRun run = RunProgram("sh",
                                          "-c " + Quoted("ulimit -f 2; trap '' XFSZ; exec \"$0\" \"$@\"")
                                                  + " " + Quoted(kRender) + " " + command);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
        EXPECT_EQ(ReadWholeFile(out), "the old picture");
        EXPECT_TRUE(TemporariesUnder(folder.Path()).empty());
    }
}

TEST(RenderSafety, AnInterruptMidBatchRemovesEveryTemporary)
{
    struct Case {
        int signal;
        int status;
    };
    // The expected statuses are 128 plus the signal number: 2 for SIGINT and 15 for SIGTERM.
    for (const Case c : {Case {SIGINT, 130}, Case {SIGTERM, 143}}) {
        SCOPED_TRACE(c.signal);
        const TempFolder folder;
        const std::string in = folder.PathOf("in");
        const std::string out = folder.PathOf("out");
        fs::create_directories(in + "/sub");
        for (const char* name : {"a.fits", "b.fits", "sub/c.fits"})
            fs::copy_file(Fixture("uint8.fits"), in + "/" + name);
        // hold-before-rename keeps each worker waiting with its temporary open. With -j 3 and
        // three inputs, one of them in sub, all three temporaries exist together.
        const pid_t pid = StartProgram(kRender, {"-r", "-j", "3", "-o", out, in},
                                       {"VELMORA_RENDER_FAULT=hold-before-rename"});
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The loop polls every 20 ms for up to 30 s. It checks exists first because the recursive
        // walk throws on a folder that is not there yet.
        while ((!fs::exists(out) || TemporariesUnder(out).size() < 3)
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(TemporariesUnder(out).size(), 3u) << "every worker holds one";
        ::kill(pid, c.signal);
        EXPECT_EQ(WaitForExit(pid), c.status);
        EXPECT_TRUE(TemporariesUnder(out).empty());
    }
}

TEST(RenderSafety, PlantedLinksUnderTheNamesARunCouldPickLeaveTheirTargets)
{
    const TempFolder folder;
    const std::string in = folder.PathOf("in");
    const std::string out = folder.PathOf("out");
    fs::create_directories(in);
    fs::create_directories(out);
    for (const char* name : {"a.fits", "b.fits"})
        fs::copy_file(Fixture("uint8.fits"), in + "/" + name);
    const std::string target = folder.Write("precious", "keep me");
    // The names earlier versions used (".NAME.part-PID-K") for the next process ids, and
    // the output name itself.
    std::vector<std::string> links = {out + "/b.png"};
    for (int pid = ::getpid(); pid < ::getpid() + 300; ++pid)
        for (const char* name : {"a.png", "b.png"})
            for (int k = 0; k < 2; ++k)
                links.push_back(out + "/." + name + ".part-" + std::to_string(pid) + "-" + std::to_string(k));
    // Every link must be created; otherwise the test would not prove that the run avoided them.
    for (const std::string& link : links)
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    const ProgramRun run = RunProgram(kRender, "-o " + Quoted(out) + " " + Quoted(in));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(target), "keep me");
    EXPECT_FALSE(fs::is_symlink(out + "/b.png")) << "the link is replaced, not written through";
    EXPECT_FALSE(QImage(QString::fromStdString(out + "/b.png")).isNull());
    EXPECT_FALSE(QImage(QString::fromStdString(out + "/a.png")).isNull());
    // The loop starts at 1 to skip out/b.png, which the run replaces. Each old-form link must
    // survive even though its name passes IsTemporaryName.
    for (std::size_t k = 1; k < links.size(); ++k)
        ASSERT_TRUE(fs::is_symlink(links[k])) << "not ours to remove: " << links[k];
}

TEST(RenderSafety, ConcurrentRunsWithTheSameProcessIdShareAFolder)
{
    // Each run is process 1 of a namespace of its own, as in containers, with its own /proc
    // (the leak checker of sanitizer builds finds its threads there).
    if (RunProgram("/usr/bin/unshare", "--pid --fork --mount-proc true").status != 0)
        GTEST_SKIP() << "unshare --pid is not permitted here";
    const TempFolder folder;
    const std::string in = folder.PathOf("in");
    const std::string out = folder.PathOf("out");
    fs::create_directories(in);
    // Forty inputs keep the two runs, each with two jobs, busy in the same output folder at the
    // same time.
    for (int k = 0; k < 40; ++k)
        fs::copy_file(Fixture("header144.fits"), in + "/f" + std::to_string(k) + ".fits");
    std::vector<pid_t> runs;
    for (int run = 0; run < 2; ++run)
        runs.push_back(StartProgram("/usr/bin/unshare",
                                    {"--pid", "--fork", "--mount-proc", kRender, "-j", "2", "-o", out, in}));
    for (const pid_t pid : runs) {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid), 0);
    }
    for (int k = 0; k < 40; ++k)
        EXPECT_FALSE(QImage(QString::fromStdString(out + "/f" + std::to_string(k) + ".png")).isNull()) << k;
    EXPECT_TRUE(TemporariesUnder(out).empty());
}

TEST(RenderSafety, StaleTemporariesAreRemovedAndToldAlsoWhenResuming)
{
    const TempFolder folder;
    const std::string in = folder.PathOf("in");
    const std::string out = folder.PathOf("out");
    fs::create_directories(in + "/sub");
    fs::copy_file(Fixture("uint8.fits"), in + "/sub/a.fits");
    // The first run creates out/sub/a.png, so the --skip-existing run has nothing left to render.
    ASSERT_EQ(RunProgram(kRender, "-r -o " + Quoted(out) + " " + Quoted(in)).status, 0);
    const std::vector<std::string> stale
            = {out + "/sub/.a.png.part-0123456789abcdef", out + "/sub/.a.png.part-4242-0"};
    for (const std::string& name : stale)
        WriteFile(name, "half a picture");

    const ProgramRun run = RunProgram(kRender, "-r --skip-existing -o " + Quoted(out) + " " + Quoted(in));
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& name : stale)
        EXPECT_NE(run.err.find("removed " + name + ", left by an interrupted run"), std::string::npos)
                << run.err;
    EXPECT_TRUE(TemporariesUnder(out).empty());
}

TEST(RenderSafety, UnreadableFoldersAreFailuresForAnUnprivilegedUser)
{
    if (::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv is missing: no way to run as an unprivileged user";
    const bool root = ::getuid() == 0;
    const TempFolder folder;
    const std::string in = folder.PathOf("in");
    const std::string locked = in + "/locked";
    const std::string out = folder.PathOf("out");
    fs::create_directories(locked);
    fs::create_directories(out);
    fs::copy_file(Fixture("uint8.fits"), in + "/good.fits");
    fs::copy_file(Fixture("uint8.fits"), locked + "/hidden.fits");
    const std::string secret = folder.PathOf("secret.fits");
    fs::copy_file(Fixture("uint8.fits"), secret);
    ::chmod(folder.Path().c_str(), 0755);
    ::chmod(out.c_str(), 0777);
    ::chmod(locked.c_str(), 0);
    ::chmod(secret.c_str(), 0);
    // As root the program runs as nobody/nogroup with supplementary groups cleared, because root
    // would read mode-0 entries anyway. Otherwise it keeps the caller's own uid.
    const std::string asUser = root ? "--reuid=nobody --regid=nogroup --clear-groups " + Quoted(kRender) + " "
                                    : "--reuid=" + std::to_string(::getuid()) + " " + Quoted(kRender) + " ";
    struct Case {
        std::string arguments;
        std::string told;  // the unreadable path as told
        bool goodWritten;
    };
    // Under -r the locked folder is met inside in, and good.fits is still rendered. Given directly
    // as the only input, the unreadable folder or file yields nothing, and the run still fails
    // with status 1.
    const Case cases[] = {{"-r -o " + Quoted(out) + " " + Quoted(in), locked, true},     // met under -r
                          {"-o " + Quoted(out) + " " + Quoted(locked), locked, false},   // an INPUT folder
                          {"-o " + Quoted(out) + " " + Quoted(secret), secret, false}};  // an INPUT file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // good.png is removed before each case, so goodWritten reflects this run only.
        fs::remove(out + "/good.png");
        const ProgramRun run = RunProgram("/usr/bin/setpriv", asUser + c.arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("velmora-render: " + c.told + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(out + "/good.png"), c.goodWritten);
    }
    ::chmod(locked.c_str(), 0755);
}

TEST(RenderSafety, AListThatCannotBeReadIsAUsageError)
{
    const TempFolder folder;
    struct Case {
        std::string list;
        const char* reason;
    };
    for (const Case& c :
         {Case {folder.Path(), "Is a directory"}, Case {folder.PathOf("none"), "No such file"}}) {
        const ProgramRun run
                = RunProgram(kRender, "--from " + Quoted(c.list) + " -o " + Quoted(folder.PathOf("out")));
        // An unreadable list is a usage error (status 2) rather than a render failure (status 1).
        // The message names the path and the system's reason.
        EXPECT_EQ(run.status, 2) << c.list;
        EXPECT_NE(run.err.find("velmora-render: " + c.list + ": " + c.reason), std::string::npos) << run.err;
    }
}

TEST(RenderSafety, RecordsKeepNamesThatAreNotUtf8ExactAndDistinct)
{
    const TempFolder folder;
    const std::string in = folder.PathOf("in");
    fs::create_directories(in);
    // The single byte 0xE9 is not valid UTF-8, while its neighbour holds the UTF-8 encoding of the
    // same letter, so the two names differ only in their bytes.
    const std::string latin1 = "x\xE9.fits";
    const std::string utf8 = "x\xC3\xA9.fits";
    for (const std::string& name : {latin1, utf8})
        fs::copy_file(Fixture("uint8.fits"), in + "/" + name);
    const ProgramRun run
            = RunProgram(kRender, "--jsonl - -o " + Quoted(folder.PathOf("out")) + " " + Quoted(in));
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<QString> inputs;
    // Each line of stdout must parse as one JSON object. A line that does not parse gives an empty
    // object and fails the test.
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
        const QJsonObject record
                = QJsonDocument::fromJson(QByteArray::fromStdString(run.out.substr(at, end - at))).object();
        ASSERT_FALSE(record.isEmpty()) << run.out;
        inputs.insert(record.value("input").toString());
    }
    const QString inFolder = QString::fromStdString(in + "/");
    EXPECT_EQ(inputs,
              (std::set<QString> {inFolder + "x" + QChar(0xDCE9) + ".fits",
                                  inFolder + QString::fromUtf8(utf8)}));
    EXPECT_NE(run.out.find("x\\udce9.fits"), std::string::npos) << run.out;

    // velmora-info must report the same name for that file as the render records do.
    const ProgramRun info = RunProgram(VELMORA_INFO_PROGRAM, Quoted(in + "/" + latin1));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(info.out))
                      .object()
                      .value("FileName")
                      .toString(),
              inFolder + "x" + QChar(0xDCE9) + ".fits");
}

TEST(RenderSafety, AHeaderLongerThanTheTextChunkHoldsIsCutAndSaysSo)
{
    const TempFolder folder;
    FitsImage image;
    image.width = image.height = 4;
    image.pixels.assign(16, 7);
    for (int k = 0; k < 17000; ++k)  // 17000 lines of 68 bytes: past 1 MiB
        image.extraCards.push_back(
                Card("COMMENT " + std::string(52, 'c') + " " + std::to_string(100000 + k)));
    const std::string fits = folder.Write("long.fits", FitsBytes(image));
    const std::string out = folder.PathOf("long.png");
    const ProgramRun run = RunProgram(kRender, Quoted(fits) + " " + Quoted(out));
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage picture(QString::fromStdString(out));
    ASSERT_FALSE(picture.isNull());
    const std::string header = picture.text("FITS-Header").toStdString();
    // The kept header must lie within 80 bytes of 1 MiB (1048576) on either side.
    EXPECT_LE(header.size(), (std::size_t {1} << 20) + 80);
    EXPECT_GT(header.size(), (std::size_t {1} << 20) - 80);
    // rfind returns npos when there is no newline, and npos + 1 wraps to 0, so last is then the
    // whole header.
    const std::string last = header.substr(header.rfind('\n') + 1);
    EXPECT_TRUE(last.starts_with("COMMENT velmora-render: header cut here, ")) << last;
    EXPECT_TRUE(last.ends_with(" more cards not shown")) << last;
}
}  // namespace
