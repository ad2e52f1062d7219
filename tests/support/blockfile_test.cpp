/*
 * Exercises the block file calls in the order a caller uses them: ProbeFile records a name and
 * checks that it can be opened, leaving the file closed; OpenForRead opens the recorded name with
 * an access and record size chosen by the mode; ReadBlockAt reads whole records at a record
 * position; CloseBlockFile releases the handle. Each test builds its files in a fresh temporary
 * folder held by the fixture. It checks the returned codes together with the named, name, state,
 * handle and recordSize fields that the calls leave behind.
 */
#include "support/blockfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <climits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "tests/common/files.h"
#include "tests/common/scoped_state.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder; dir_ is declared after folder_, and members are built
// in declaration order, so Path() is only asked of a folder that already exists.
class BlockFileTest : public ::testing::Test {
protected:
    // A file of size bytes whose byte i holds i mod 251.
    std::string MakeFile(const std::string& name, std::size_t size) const
    {
        // Because 251 divides neither 512 nor 2880, a read taken from a wrong offset shows up as a
        // pattern mismatch.
        const std::string path = dir_ + "/" + name;
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i % 251));
        return path;
    }

    TempFolder folder_;
    const std::string dir_ = folder_.Path();
};

// Checks the first count bytes against the pattern MakeFile wrote, starting at file offset
// firstIndex; for example, with firstIndex 950, byte 0 must be 950 % 251 = 197. ASSERT_EQ stops at
// the first mismatch, so one bad read gives one message.
void ExpectPattern(const std::vector<unsigned char>& bytes, std::size_t count, std::size_t firstIndex)
{
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(bytes[i], (firstIndex + i) % 251) << "byte " << i;
}

TEST_F(BlockFileTest, ProbeFileOnAReadableFileLeavesItClosed)
{
    const std::string path = MakeFile("m31.fit", 10);
    BlockFile file;
    // The second round checks that probing an already probed object gives the same result and
    // still leaves no handle open.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ProbeFile(file, path), 0);
        EXPECT_TRUE(file.named);
        EXPECT_EQ(file.name, path);
        EXPECT_EQ(file.state, BlockFileState::Closed);
        EXPECT_EQ(file.handle, -1);
    }
}

TEST_F(BlockFileTest, ProbeFileFailures)
{
    const std::string plain = MakeFile("plain.txt", 5);
    // The FIFO has no writer, so a plain blocking open of it would wait forever.
    ASSERT_EQ(::mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        int expected;
    };
    const Case cases[] = {
            {dir_ + "/missing.fit", -1},    // not found
            {dir_ + "/nodir/m31.fit", -1},  // missing directory
            {plain + "/m31.fit", -1},       // a file used as a directory: path not found
            {dir_, -5},                     // a directory is refused like a protected file
            {dir_ + "/fifo", -5},           // a FIFO without writer must not block the probe
            {"/dev/null", -5},              // a character device
    };
    // A fresh BlockFile for each case keeps one failure from leaving state behind for the next,
    // and after every refusal the file must still be Closed with no handle.
    for (const Case& c : cases) {
        BlockFile file;
        {
            const ScopedAlarm deadline(10);  // a hanging open ends the program instead of the test run
            EXPECT_EQ(ProbeFile(file, c.name), c.expected) << c.name;
        }
        EXPECT_EQ(file.state, BlockFileState::Closed) << c.name;
        EXPECT_EQ(file.handle, -1) << c.name;
    }
}

TEST_F(BlockFileTest, ProbeFileOnAProtectedFileIsAccessDenied)
{
    const std::string path = MakeFile("secret.fit", 10);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // The unprivileged child needs search permission on the folder, so that the refusal comes from
    // the file's mode 0 and not from an unreachable path.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    // root reads every file: test as an unprivileged user in a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // When the test runs as root, the child switches to another user id first; otherwise it
        // probes as itself. Using _exit keeps the child from running the test framework's exit
        // handlers.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(100);
        BlockFile file;
        const int probed = ProbeFile(file, path);
        ::_exit(probed == -5 ? 0 : 10 - probed);
    }
    int status = 0;
    // A child probe result of -1 exits with 10 - (-1) = 11, so the reported status still shows
    // which code came back.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: could not drop root; else 10 - result";
}

TEST_F(BlockFileTest, TooManyOpenFilesIsMinusOne)
{
    const std::string path = MakeFile("m31.fit", 10);
    BlockFile file;
    // With a descriptor limit of zero for this scope, the open inside the probe cannot get a
    // handle, and the test expects -1, as for a missing file, rather than -5.
    const ScopedResourceLimit noDescriptors(RLIMIT_NOFILE, 0);
    EXPECT_EQ(ProbeFile(file, path), -1);
}

// A cut name could name another file: names are kept whole, and one beyond the system's
// path limit is refused as a file that does not exist.
TEST_F(BlockFileTest, ANameBeyondThePathLimitIsRefusedNotCut)
{
    BlockFile file;
    // The name is longer than PATH_MAX by the length of dir_ plus one separator; the test expects
    // it stored whole and also refused by a later OpenForRead.
    const std::string tooLong = dir_ + "/" + std::string(PATH_MAX, 'x');
    EXPECT_EQ(ProbeFile(file, tooLong), -1);
    EXPECT_EQ(file.name, tooLong);
    EXPECT_EQ(OpenForRead(file, 100), -1);
}

TEST_F(BlockFileTest, ANameLongerThan259CharactersOpens)
{
    const std::string folder = dir_ + "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/" + std::string(100, 'f') + ".fit";
    {
        std::ofstream(path, std::ios::binary) << std::string(10, 'x');
    }
    // The path is dir_ plus 306 characters (two separators, 200 d's, 100 f's and ".fit").
    ASSERT_GT(path.size(), 259u);
    BlockFile file;
    EXPECT_EQ(ProbeFile(file, path), 0);
    EXPECT_EQ(file.name, path);
}

TEST_F(BlockFileTest, OpenForReadModesChooseAccessAndRecordSize)
{
    const std::string path = MakeFile("m31.fit", 1000);
    struct Case {
        int mode;
        BlockFileState state;
        std::int32_t recordSize;
    };
    // Modes 0 to 2 select read, write and read-write access with 512-byte records; adding 100
    // keeps the same access but makes each record 1 byte.
    const Case cases[] = {
            {0, BlockFileState::OpenRead, 512},      {1, BlockFileState::OpenWrite, 512},
            {2, BlockFileState::OpenReadWrite, 512}, {100, BlockFileState::OpenRead, 1},
            {101, BlockFileState::OpenWrite, 1},     {102, BlockFileState::OpenReadWrite, 1},
    };
    for (const Case& c : cases) {
        BlockFile file;
        ASSERT_EQ(ProbeFile(file, path), 0);
        EXPECT_EQ(OpenForRead(file, c.mode), 0) << c.mode;
        EXPECT_EQ(file.state, c.state) << c.mode;
        EXPECT_EQ(file.recordSize, c.recordSize) << c.mode;
        EXPECT_GE(file.handle, 0) << c.mode;
        EXPECT_EQ(CloseBlockFile(file), 0) << c.mode;
        EXPECT_EQ(file.state, BlockFileState::Closed) << c.mode;
    }
    EXPECT_EQ(fs::file_size(path), 1000u);  // opening for writing neither truncates nor creates
}

TEST_F(BlockFileTest, UnknownModesLeaveTheFileUntouched)
{
    const std::string path = MakeFile("m31.fit", 1000);
    BlockFile file;
    ASSERT_EQ(ProbeFile(file, path), 0);
    ASSERT_EQ(OpenForRead(file, 100), 0);
    // The handle is remembered to show that a refused mode neither closes nor replaces it; the
    // final read proves the file is still usable.
    const int handle = file.handle;
    for (const int mode : {3, 99, 103, -1, 200}) {
        EXPECT_EQ(OpenForRead(file, mode), -1) << mode;
        EXPECT_EQ(file.state, BlockFileState::OpenRead) << mode;
        EXPECT_EQ(file.handle, handle) << mode;
        EXPECT_EQ(file.recordSize, 1) << mode;
    }
    std::vector<unsigned char> buffer(10);
    EXPECT_EQ(ReadBlockAt(10, buffer.data(), 0, file), 10);
}

TEST_F(BlockFileTest, OpenForReadFailures)
{
    ASSERT_EQ(::mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
    const std::string path = MakeFile("m31.fit", 10);
    struct Case {
        std::string name;
        int mode;
        int expected;
    };
    // A directory and a FIFO are refused with -5 in every mode tried, and the file must stay
    // Closed afterwards.
    const Case cases[] = {
            {dir_, 100, -5},           {dir_, 101, -5},           {dir_ + "/fifo", 100, -5},
            {dir_ + "/fifo", 101, -5}, {dir_ + "/fifo", 102, -5},
    };
    for (const Case& c : cases) {
        BlockFile file;
        // The probe's result is ignored because the name is recorded even when the probe refuses
        // the file, which gives OpenForRead something to open.
        ProbeFile(file, c.name);
        {
            const ScopedAlarm deadline(10);
            EXPECT_EQ(OpenForRead(file, c.mode), c.expected) << c.name << " mode " << c.mode;
        }
        EXPECT_EQ(file.state, BlockFileState::Closed);
    }
    // The file vanishes between the probe and the open.
    BlockFile file;
    ASSERT_EQ(ProbeFile(file, path), 0);
    // Removing the file after the probe makes the open fail as for a missing file (-1), not as for
    // a protected one.
    fs::remove(path);
    EXPECT_EQ(OpenForRead(file, 100), -1);
    EXPECT_EQ(file.state, BlockFileState::Closed);
}

std::size_t OpenDescriptorCount()
{
    // The listing may include the iterator's own descriptor, but it is there in every count, and
    // only differences between counts are compared.
    return static_cast<std::size_t>(
            std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(BlockFileTest, HandlesAreNeverLeaked)
{
    const std::string path = MakeFile("m31.fit", 1000);
    // Counted after MakeFile's stream has closed, so exactly one more descriptor is expected while
    // the file is open.
    const std::size_t before = OpenDescriptorCount();
    {
        BlockFile file;
        ASSERT_EQ(ProbeFile(file, path), 0);
        ASSERT_EQ(OpenForRead(file, 100), 0);
        ASSERT_EQ(OpenForRead(file, 0), 0);  // reopening closes the former handle first
        EXPECT_EQ(file.recordSize, 512);
        EXPECT_EQ(OpenDescriptorCount(), before + 1);
        ASSERT_EQ(ProbeFile(file, path), 0);  // renaming an open file closes it
        EXPECT_EQ(OpenDescriptorCount(), before);
        ASSERT_EQ(OpenForRead(file, 0), 0);
    }  // the owner forgot to close: the destructor does
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(BlockFileTest, ReadBlockAtCountsWholeRecords)
{
    constexpr std::size_t kFileSize = 1000;
    const std::string path = MakeFile("short.fit", kFileSize);
    struct Case {
        int mode;
        std::int32_t count;
        std::int32_t position;
        std::int32_t expected;
    };
    // Counts and positions are in records of the mode's size (1 byte for 100 and 102, 512 bytes
    // for 0 and 2), and the result is the number of whole records read.
    const Case cases[] = {
            {100, 2880, 0, 1000},  // the end of the file comes early: not a failure
            {100, 2880, 2880, 0},  // past the end
            {100, 100, 950, 50},  {100, 0, 0, 0},
            {0, 2, 0, 1},  // 1000 bytes hold one whole 512-byte record
            {0, 1, 1, 0},  // 488 bytes left: no whole record
            {2, 1, 0, 1},         {102, 10, 990, 10},
    };
    for (const Case& c : cases) {
        BlockFile file;
        ASSERT_EQ(ProbeFile(file, path), 0);
        ASSERT_EQ(OpenForRead(file, c.mode), 0);
        // Converted to bytes: for mode 0, count 1 at position 1, wanted is 512 and first is 512.
        const std::size_t wanted = static_cast<std::size_t>(c.count) * file.recordSize;
        const std::size_t first = static_cast<std::size_t>(c.position) * file.recordSize;
        std::vector<unsigned char> buffer(wanted + 1, 0xEE);
        EXPECT_EQ(ReadBlockAt(c.count, buffer.data(), c.position, file), c.expected)
                << "mode " << c.mode << " count " << c.count << " at " << c.position;
        // Only the bytes the file holds past first are checked: for count 100 at position 950,
        // min(100, 1000 - 950) = 50. For mode 0 at position 1, min(512, 488) = 488, so the partial
        // record's bytes are expected in the buffer even though the result counts 0 records.
        ExpectPattern(buffer, std::min(wanted, kFileSize - std::min(kFileSize, first)), first);
        // The buffer has one byte beyond wanted, filled with 0xEE, so any write past count records
        // changes that last byte.
        EXPECT_EQ(buffer.back(), 0xEE) << "nothing written beyond count records";
        EXPECT_EQ(CloseBlockFile(file), 0);
    }
}

TEST_F(BlockFileTest, ReadBlockAtRefusesUnreachablePositions)
{
    const std::string path = MakeFile("short.fit", 1000);
    BlockFile file;
    ASSERT_EQ(ProbeFile(file, path), 0);
    ASSERT_EQ(OpenForRead(file, 0), 0);
    std::vector<unsigned char> buffer(1024);
    struct Case {
        std::int32_t position;
        std::int32_t expected;
    };
    const Case cases[] = {
            {-1, -2},
            {4194303, 0},   // byte offset 2147483136: reachable, beyond the end
            {4194304, -2},  // byte offset 2^31 would wrap to a negative 32-bit offset
            {2147483647, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBlockAt(1, buffer.data(), c.position, file), c.expected) << c.position;
    // With 1-byte records the byte offset equals the position, so INT32_MAX is reachable and
    // simply lies past the end (0 records), while -1 is still refused with -2.
    ASSERT_EQ(OpenForRead(file, 100), 0);
    EXPECT_EQ(ReadBlockAt(1, buffer.data(), -1, file), -2);
    EXPECT_EQ(ReadBlockAt(1, buffer.data(), 2147483647, file), 0);
    EXPECT_EQ(file.state, BlockFileState::OpenRead);
}

TEST_F(BlockFileTest, ReadBlockAtOnFilesNotOpenForReading)
{
    const std::string path = MakeFile("m31.fit", 1000);
    std::vector<unsigned char> buffer(512);
    // Modes 1 and 101 open for writing only; the read is refused with -5, but the file stays open.
    for (const int mode : {1, 101}) {
        BlockFile file;
        ASSERT_EQ(ProbeFile(file, path), 0);
        ASSERT_EQ(OpenForRead(file, mode), 0);
        EXPECT_EQ(ReadBlockAt(1, buffer.data(), 0, file), -5) << mode;
        EXPECT_EQ(file.state, BlockFileState::OpenWrite);
        EXPECT_EQ(CloseBlockFile(file), 0);
    }
    BlockFile closed;
    ASSERT_EQ(ProbeFile(closed, path), 0);
    // A probed but never opened file gives -2, as an unreachable position does, and closing it
    // gives 103 rather than 0.
    EXPECT_EQ(ReadBlockAt(1, buffer.data(), 0, closed), -2);
    EXPECT_EQ(CloseBlockFile(closed), 103);
    ASSERT_EQ(OpenForRead(closed, 100), 0);
    EXPECT_EQ(ReadBlockAt(-1, buffer.data(), 0, closed), -87);  // a negative count is an invalid parameter
}

TEST_F(BlockFileTest, AnUnnamedBlockFileFailsEverything)
{
    // Never probed, so there is no name to open: every call fails, and closing gives 102, unlike
    // the 103 of a named closed file.
    BlockFile file;
    std::vector<unsigned char> buffer(512);
    EXPECT_EQ(OpenForRead(file, 100), -1);
    EXPECT_EQ(ReadBlockAt(1, buffer.data(), 0, file), -2);
    EXPECT_EQ(CloseBlockFile(file), 102);
    EXPECT_FALSE(file.named);
    EXPECT_EQ(file.state, BlockFileState::Closed);
}

TEST_F(BlockFileTest, OneReadDeliversA128MiBDataUnit)
{
    constexpr std::size_t kUnit = std::size_t {128} << 20;
    const std::string path = dir_ + "/large.fit";
    {
        std::ofstream out(path, std::ios::binary);
        // Seeking past the end before writing leaves a gap that reads back as zeros; the file is
        // kUnit + 2880 bytes long.
        out.seekp(static_cast<std::streamoff>(kUnit + 2880 - 4));
        out.write("TAIL", 4);
    }
    BlockFile file;
    ASSERT_EQ(ProbeFile(file, path), 0);
    ASSERT_EQ(OpenForRead(file, 100), 0);
    std::vector<unsigned char> buffer(kUnit, 0xEE);
    // With 1-byte records this reads kUnit bytes from byte 2880, which ends exactly at the end of
    // the file, so the last four bytes must be TAIL.
    EXPECT_EQ(ReadBlockAt(static_cast<std::int32_t>(kUnit), buffer.data(), 2880, file),
              static_cast<std::int32_t>(kUnit));
    EXPECT_EQ(std::string(buffer.end() - 4, buffer.end()), "TAIL");
    // The first byte comes from the zero gap and replaces the 0xEE fill, which shows that the read
    // began where the test asked.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(CloseBlockFile(file), 0);
}

}  // namespace
