/*
 * Opens files through POSIX descriptors and reads them with pread at explicit offsets, so no
 * shared file position is involved. ReadWholeRegularFile chains the two and uses the errno that
 * ReadFullyAt leaves to tell the end of the file from a read error.
 */
#include "support/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

int OpenRegularFile(const std::string& name, int accessFlags)
{
    const int fd = ::open(name.c_str(), accessFlags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info { };
    // fstat on the descriptor checks the file that was actually opened, not whatever the name
    // refers to later.
    const int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EACCES;
    if (error != 0) {
        ::close(fd);
        // close may change errno, so the reason is set after it.
        errno = error;
        return -1;
    }
    return fd;
}

int OpenRegularFileForReading(const std::string& name) { return OpenRegularFile(name, O_RDONLY); }

std::size_t ReadFullyAt(int fd, void* dest, std::size_t count, std::int64_t offset)
{
    auto* destination = static_cast<unsigned char*>(dest);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, destination + done, count - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done;
        if (got == 0) {
            errno = 0;
            return done;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::optional<std::string> ReadWholeRegularFile(const std::string& name)
{
    const int fd = OpenRegularFileForReading(name);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> content(std::in_place);
    char chunk[4096];
    // A full chunk means more may follow: a 5000-byte file is read as 4096 bytes, then 904, and
    // the short read ends the loop.
    for (std::size_t got = sizeof chunk; got == sizeof chunk;) {
        got = ReadFullyAt(fd, chunk, sizeof chunk, static_cast<std::int64_t>(content->size()));
        content->append(chunk, got);
        if (got < sizeof chunk && errno != 0)
            content.reset();
    }
    ::close(fd);
    return content;
}

std::int64_t FileLength(int fd)
{
    struct stat info { };
    return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}
