#include "support/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

int OpenRegularFileForReading(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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
