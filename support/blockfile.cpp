#include "support/blockfile.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <climits>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "support/regularfile.h"

namespace {

// I/O results: the Windows system error codes the result tables are written in,
// and the two codes of the file layer itself.
constexpr int kOk = 0;
constexpr int kInvalidFunction = 1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kNotEnoughMemory = 8;
constexpr int kGeneralFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kInvalidParameter = 87;
constexpr int kNegativeSeek = 131;
constexpr int kNeverNamed = 102;
constexpr int kNotOpen = 103;

// The system's own limit on a path. The classic 259-character limit is not used: a cut
// name could open a different file than the one asked for, so a longer one is refused.
constexpr std::size_t kMaxNameLength = PATH_MAX - 1;
constexpr std::int64_t kMaxSeekOffset = 2147483647;  // byte offsets are 32-bit signed

int IoResultOfErrno(int error)
{
    switch (error) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ENXIO:  // a FIFO without a reader or a device without its unit: a special file
        case ENODEV:
            return kAccessDenied;
        case ETXTBSY:
            return kSharingViolation;
        case EBADF:
            return kInvalidHandle;
        case ENOMEM:
            return kNotEnoughMemory;
        case EINVAL:
            return kInvalidParameter;
        case ENOSYS:
        case EOPNOTSUPP:
            return kInvalidFunction;
        default:
            return kGeneralFailure;
    }
}

int OpenFlags(BlockFileState access)
{
    switch (access) {
        case BlockFileState::OpenWrite:
            return O_WRONLY;
        case BlockFileState::OpenReadWrite:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

void ReleaseHandle(BlockFile& file)
{
    if (file.handle >= 0)
        ::close(file.handle);
    file.handle = -1;
    file.state = BlockFileState::Closed;
}

// Opens an existing regular file only: anything else is refused like a protected file
// (EACCES), without waiting on a FIFO or device (on Linux a directory opens for reading,
// so that is caught too).
int OpenBlockFile(BlockFile& file, BlockFileState access, std::int32_t recordSize)
{
    if (!file.named)
        return kNeverNamed;
    ReleaseHandle(file);
    if (file.name.size() > kMaxNameLength)
        return kPathNotFound;
    const int fd = OpenRegularFile(file.name, OpenFlags(access));
    if (fd < 0)
        return IoResultOfErrno(errno);
    file.handle = fd;
    file.state = access;
    file.recordSize = recordSize;
    return kOk;
}

int CheckOpen(const BlockFile& file)
{
    if (!file.named)
        return kNeverNamed;
    if (file.state == BlockFileState::Closed)
        return kNotOpen;
    return kOk;
}

// The seek only checks and computes the byte offset: pread takes it with each read.
// An offset that a 32-bit signed number cannot hold is refused like a negative one
// (instead of wrapping onto some other place of the file).
int SeekOffset(const BlockFile& file, std::int32_t position, std::int64_t& offset)
{
    if (const int result = CheckOpen(file); result != kOk)
        return result;
    offset = static_cast<std::int64_t>(position) * file.recordSize;
    if (offset < 0 || offset > kMaxSeekOffset)
        return kNegativeSeek;
    return kOk;
}

// Reads until the request is satisfied or the end of the file; a read error gives its
// I/O result, with done the bytes read before it.
int ReadBytes(const BlockFile& file, void* buffer, std::size_t length, std::int64_t offset, std::size_t& done)
{
    done = 0;
    if (file.state == BlockFileState::OpenWrite)
        return kAccessDenied;
    done = ReadFullyAt(file.handle, buffer, length, offset);
    if (done < length && errno != 0)
        return IoResultOfErrno(errno);
    return kOk;
}

int OpeningResult(int ioResult)
{
    switch (ioResult) {
        case kOk:
            return 0;
        case kInvalidFunction:
            return -2;
        case kAccessDenied:
            return -5;
        default:
            return -1;
    }
}

int ReadingResult(int ioResult) { return ioResult >= 1 && ioResult <= 99 ? -ioResult : -2; }

}  // namespace

BlockFileIoError::BlockFileIoError(int ioResult)
    : std::runtime_error("I/O error " + std::to_string(ioResult)), code(ioResult)
{ }

BlockFile::~BlockFile() { ReleaseHandle(*this); }

int ProbeFile(BlockFile& file, const std::string& name)
{
    ReleaseHandle(file);
    file.name = name;
    file.named = true;
    // Only tests that the file opens for reading: no record is read, so the size is moot.
    const int opened = OpenBlockFile(file, BlockFileState::OpenRead, file.recordSize);
    if (opened != kOk)
        return OpeningResult(opened);
    if (const int closed = CloseBlockFile(file); closed != kOk)
        throw BlockFileIoError(closed);
    return 0;
}

int OpenForRead(BlockFile& file, int mode)
{
    struct Mode {
        int number;
        BlockFileState access;
        std::int32_t recordSize;
    };
    static constexpr Mode kModes[] = {
            {0, BlockFileState::OpenRead, 512},      {1, BlockFileState::OpenWrite, 512},
            {2, BlockFileState::OpenReadWrite, 512}, {100, BlockFileState::OpenRead, 1},
            {101, BlockFileState::OpenWrite, 1},     {102, BlockFileState::OpenReadWrite, 1},
    };
    for (const Mode& m : kModes)
        if (m.number == mode)
            return OpeningResult(OpenBlockFile(file, m.access, m.recordSize));
    return -1;
}

std::int32_t ReadBlockAt(std::int32_t count, void* buffer, std::int32_t position, BlockFile& file)
{
    std::int64_t offset = 0;
    if (const int sought = SeekOffset(file, position, offset); sought != kOk)
        return ReadingResult(sought);
    if (count < 0)
        return ReadingResult(kInvalidParameter);
    const std::size_t length = static_cast<std::size_t>(count) * static_cast<std::size_t>(file.recordSize);
    std::size_t done = 0;
    if (const int read = ReadBytes(file, buffer, length, offset, done); read != kOk)
        return ReadingResult(read);
    return static_cast<std::int32_t>(done / static_cast<std::size_t>(file.recordSize));
}

int CloseBlockFile(BlockFile& file)
{
    if (const int result = CheckOpen(file); result != kOk)
        return result;
    const int fd = file.handle;
    file.handle = -1;
    file.state = BlockFileState::Closed;
    // On Linux the descriptor is gone even when close reports an error; EINTR is not a failure.
    if (::close(fd) != 0 && errno != EINTR)
        return IoResultOfErrno(errno);
    return kOk;
}
