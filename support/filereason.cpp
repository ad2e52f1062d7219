/*
 * Repeats the checks that opening for reading involves, one at a time, so that the first one to
 * fail names the reason.
 */
#include "support/filereason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

std::string WhyFileCannotBeRead(const std::string& name)
{
    if (name.size() >= PATH_MAX)
        return "Der Dateiname ist zu lang";
    struct stat info { };
    if (::stat(name.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "Die Datei existiert nicht";
        if (errno == ENAMETOOLONG)
            return "Der Dateiname ist zu lang";
        return std::string("Die Datei kann nicht gelesen werden: ") + std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode))
        return "Der Name bezeichnet einen Ordner, keine Datei";
    if (!S_ISREG(info.st_mode))
        return "Der Name bezeichnet keine gewöhnliche Datei";
    // O_NONBLOCK keeps the open from waiting if a FIFO has replaced the file since the stat.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string("Die Datei kann nicht gelesen werden: ") + std::strerror(errno);
    ::close(fd);
    // The open now succeeds, so no specific cause is left to name.
    return "Die Datei kann nicht gelesen werden";
}
