#pragma once
// Positioned block reading of one file, with every failure reported as a small
// negative result number instead of an exception.
//
// Internally POSIX (open/pread/close, 64-bit offsets); the operating system's errno
// values are translated onto the Windows system error codes that the result tables
// are written in (2 not found, 3 path not found, 4 too many open files, 5 access denied).
#include <cstdint>
#include <stdexcept>
#include <string>

enum class BlockFileState { Closed, OpenRead, OpenWrite, OpenReadWrite };

struct BlockFile {
    BlockFile() = default;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile();  // releases a handle its owner forgot to close

    std::string name;    // at most 259 characters
    bool named = false;  // a BlockFile that was never named has no valid state
    BlockFileState state = BlockFileState::Closed;
    std::int32_t recordSize = 0;
    int handle = -1;
};

// Raised by ProbeFile when closing the file it has just opened fails.
struct BlockFileIoError : std::runtime_error {
    explicit BlockFileIoError(int ioResult);
    int code;  // the I/O result of the failed close
};

// 0 when the file exists and can be opened for reading; -1, -2 or -5 otherwise.
// The file is named and closed afterwards; a name longer than the system allows for a
// path gives -1 without any attempt to open it. A directory, FIFO
// or device is refused like a protected file (-5), without waiting for a partner.
int ProbeFile(BlockFile& file, const std::string& name);

// Reopens a file named by ProbeFile in mode 0/1/2 (records of 512 bytes) or
// 100/101/102 (records of 1 byte): read, write, read and write. 0 on success, the
// file then open; -1, -2 or -5 otherwise; -1 at once for any other mode.
int OpenForRead(BlockFile& file, int mode);

// Reads count records starting at record number position into buffer (which holds
// count × record size bytes). The number of whole records read (0 to count), or a
// negative code: -2 when the file is not open or the byte offset is negative or beyond
// 2147483647 (unreachable with the 32-bit signed offset), -5 on a write-only file.
std::int32_t ReadBlockAt(std::int32_t count, void* buffer, std::int32_t position, BlockFile& file);

// Closes the file. Returns the I/O result: 0, or the error code of the failed close
// (103 when the file was not open, 102 when it was never named).
int CloseBlockFile(BlockFile& file);
