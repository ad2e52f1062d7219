#pragma once
// The headers of a file read once by us before cfitsio opens it, for what cfitsio does not
// survive: it divides by a compressed image's tile sizes and Rice block size as it steps
// onto the HDU (a size it cannot read counts as 0); an integer keyword it cannot read
// makes it copy up to 30 characters of the value into a message that has room for 28; and
// a column name of 70 characters overruns the 70 bytes it keeps for one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/gzipunpack.h"
#include "support/regularfile.h"

// The bytes of a plain file: the file itself, or its content unpacked into memory.
struct FileBytes {
    int descriptor = -1;
    const UnpackedBytes* unpacked = nullptr;

    std::size_t ReadAt(void* target, std::size_t count, std::int64_t offset) const
    {
        if (unpacked == nullptr)
            return ReadFullyAt(descriptor, target, count, offset);
        if (offset < 0 || static_cast<std::size_t>(offset) >= unpacked->size)
            return 0;
        const std::size_t got = std::min(count, unpacked->size - static_cast<std::size_t>(offset));
        std::memcpy(target, static_cast<const char*>(unpacked->bytes) + offset, got);
        return got;
    }
};

// Why the file must not reach cfitsio ("HDU n ist beschädigt: …"), or nothing. HDUs are
// followed as far as their headers can be read.
std::string HostileHeaderReason(const FileBytes& source);
