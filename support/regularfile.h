#pragma once
// Reading regular files through POSIX descriptors: opening that never waits on a FIFO
// or device, and positioned reads that go on until the request is met.
#include <cstddef>
#include <cstdint>
#include <string>

// A descriptor open for reading (close-on-exec, non-blocking), or -1 when the file
// cannot be opened or is not a regular file (a FIFO, device or directory). O_NONBLOCK
// keeps a FIFO swapped in since any earlier check from blocking the open.
int OpenRegularFileForReading(const std::string& name);

// Reads up to count bytes at offset into dest, again and again, since pread may return
// less than asked (a signal, or more than the kernel moves in one call). The bytes read:
// count, or fewer at the end of the file (errno then 0) or on a read error (errno then
// telling which).
std::size_t ReadFullyAt(int fd, void* dest, std::size_t count, std::int64_t offset);
