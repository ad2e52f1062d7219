#pragma once
// A gzip file unpacked into memory by us, bounded, before cfitsio is given the bytes:
// cfitsio's own unpacking trusts the trailer's size and hands hostile content on unchecked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "support/pageblock.h"

// The most a packed FITS file may unpack to: a buffer's 2 GiB of pixels and room for headers.
inline constexpr std::size_t kMaxUnpackedBytes = (std::size_t {1} << 31) + (std::size_t {64} << 20);

struct ReleaseBytes {
    void operator()(void* bytes) const { ReleasePageBlock(bytes); }
};

// The unpacked bytes in a page block (cfitsio reads them as a read-only memory file and
// neither grows nor frees them); bytes and size are kept where cfitsio may point at them
// while the file is open.
struct UnpackedBytes {
    std::unique_ptr<void, ReleaseBytes> memory;
    void* bytes = nullptr;
    std::size_t size = 0;
};

// Unpacks the gzip file open at descriptor (one member or several in a row) into at most
// limit bytes. A trailer claiming more than limit is refused before any memory is taken,
// a stream running past it as soon as it does. On failure null and a German reason.
std::unique_ptr<UnpackedBytes> UnpackGzip(int descriptor, std::size_t limit, std::string& reason);
