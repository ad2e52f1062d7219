#pragma once
// The one file-reading layer: regular files through POSIX descriptors, opening that never
// waits on a FIFO or device, and positioned reads that go on until the request is met.
// BlockFile's operations are built on it; new readers use it directly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A descriptor (close-on-exec, non-blocking) of the file opened with accessFlags (O_RDONLY,
// O_WRONLY or O_RDWR), or -1 with errno telling why: the open's own error, or EACCES for
// anything but a regular file (a FIFO, device or directory), refused like a protected one.
// O_NONBLOCK keeps a FIFO swapped in since any earlier check from blocking the open.
int OpenRegularFile(const std::string& name, int accessFlags);

// OpenRegularFile(name, O_RDONLY).
int OpenRegularFileForReading(const std::string& name);

// Reads up to count bytes at offset into dest, again and again, since pread may return
// less than asked (a signal, or more than the kernel moves in one call). The bytes read:
// count, or fewer at the end of the file (errno then 0) or on a read error (errno then
// telling which).
std::size_t ReadFullyAt(int fd, void* dest, std::size_t count, std::int64_t offset);

// The whole content of a regular file; nullopt when it cannot be opened as one or a read
// fails.
std::optional<std::string> ReadWholeRegularFile(const std::string& name);

// The length of the open file, -1 when it cannot be told.
std::int64_t FileLength(int fd);
