/*
 * Tests the regular-file helpers: the openers must accept only regular files, never block on a
 * FIFO, and report why they refused in errno. ReadFullyAt must read up to the end of the file and
 * tell the end apart from an error, and ReadWholeRegularFile must return every byte or nullopt.
 */
#include "support/regularfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/files.h"

namespace {

TEST(OpenRegularFileForReading, OnlyARegularFileOpens)
{
    const TempFolder folder;
    const std::string file = folder.Write("m31.fit", "SIMPLE");
    const std::string fifo = folder.PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        bool opens;
    };
    const Case cases[] = {
            {file, true},
            {folder.Path(), false},             // a directory opens for reading on Linux
            {fifo, false},                      // without a writer, and without waiting for one
            {"/dev/zero", false},               // a device never ends
            {folder.PathOf("missing"), false},  // nothing there
    };
    for (const Case& c : cases) {
        const int fd = OpenRegularFileForReading(c.name);
        // Any descriptor that does open is closed, so a case that wrongly opens leaks nothing into
        // the later cases.
        EXPECT_EQ(fd >= 0, c.opens) << c.name;
        if (fd >= 0)
            ::close(fd);
    }
}

TEST(ReadFullyAt, ReadsUpToTheEndOfTheFileAndTellsAnErrorFromTheEnd)
{
    const TempFolder folder;
    const int fd = OpenRegularFileForReading(folder.Write("bytes", "0123456789"));
    ASSERT_GE(fd, 0);
    struct Case {
        std::size_t count;
        std::int64_t offset;
        std::string read;
    };
    const Case cases[] = {
            {4, 0, "0123"}, {4, 7, "789"}, {4, 10, ""}, {4, 20, ""}, {0, 3, ""},
    };
    for (const Case& c : cases) {
        std::string dest(c.count, '\0');
        // errno is set to a nonzero value first, so a zero afterwards shows that the end of the
        // file was reported as no error.
        errno = EINVAL;
        const std::size_t done = ReadFullyAt(fd, dest.data(), c.count, c.offset);
        const int error = errno;
        EXPECT_EQ(dest.substr(0, done), c.read) << c.count << " at " << c.offset;
        // Only short reads say anything about errno; a full read leaves it unchecked.
        if (done < c.count) {
            EXPECT_EQ(error, 0) << "the end of the file is no error";
        }
    }
    ::close(fd);
    char dest[4];
    // fd was closed just before, so the read must give 0 bytes and report EBADF instead of looking
    // like an empty file.
    const std::size_t done = ReadFullyAt(fd, dest, sizeof dest, 0);
    const int error = errno;
    EXPECT_EQ(done, 0U);
    EXPECT_EQ(error, EBADF);
}

TEST(OpenRegularFile, TellsWhyInErrnoAndRefusesOtherKindsAsProtected)
{
    const TempFolder folder;
    const std::string file = folder.Write("m31.fit", "SIMPLE");
    const std::string fifo = folder.PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        int flags;
        int error;  // 0: it opens
    };
    const Case cases[] = {
            {file, O_RDONLY, 0},
            {file, O_RDWR, 0},
            {folder.Path(), O_RDONLY, EACCES},
            {fifo, O_RDONLY, EACCES},
            {fifo, O_WRONLY, ENXIO},  // no reader: the open itself fails, without waiting
            {"/dev/null", O_WRONLY, EACCES},
            {folder.PathOf("missing"), O_RDONLY, ENOENT},
            {file + "/below", O_RDONLY, ENOTDIR},
    };
    for (const Case& c : cases) {
        // errno is cleared so that only the value set by this open is compared.
        errno = 0;
        const int fd = OpenRegularFile(c.name, c.flags);
        const int error = errno;
        EXPECT_EQ(fd >= 0, c.error == 0) << c.name;
        if (fd >= 0)
            ::close(fd);
        else
            EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(ReadWholeRegularFile, EveryByteOfARegularFileOnly)
{
    const TempFolder folder;
    std::string bytes;
    // Multiplying by 7 makes neighbouring bytes differ, so a dropped or repeated chunk changes the
    // result.
    for (int k = 0; k < 9000; ++k)
        bytes += static_cast<char>(k * 7 % 256);
    // Lengths around the reading steps: none, a few, exactly one step, several and a part.
    for (const std::size_t length : {0, 3, 4096, 8192, 9000}) {
        const std::string name = folder.Write("f" + std::to_string(length), bytes.substr(0, length));
        EXPECT_EQ(ReadWholeRegularFile(name), bytes.substr(0, length)) << length;
    }
    const std::string fifo = folder.PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A directory, a FIFO and a missing name all give nullopt, not an empty string.
    for (const std::string& name : {folder.Path(), fifo, folder.PathOf("missing")})
        EXPECT_EQ(ReadWholeRegularFile(name), std::nullopt) << name;
}

}  // namespace
