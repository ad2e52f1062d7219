#include "core/gziptiles.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// Bytes of one tile's pixels in the widest form a gzip tile holds (8-byte floats).
constexpr std::int64_t kWidestPixel = 8;

// The largest unpacked size a tile may have: its ZTILEn product, bounded by the image's
// pixels (ZNAXISn), in the widest pixels. Zero when the keywords are missing.
std::int64_t TileBound(fitsfile* file)
{
    int status = 0, axes = 0;
    if (fits_read_key(file, TINT, "ZNAXIS", &axes, nullptr, &status) != 0 || axes <= 0 || axes > 999)
        return 0;
    std::int64_t tile = 1, image = 1;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / (2 * kWidestPixel);
    for (int k = 1; k <= axes; ++k) {
        LONGLONG length = 0, tileLength = 0;
        const std::string n = std::to_string(k);
        if (fits_read_key(file, TLONGLONG, ("ZNAXIS" + n).c_str(), &length, nullptr, &status) != 0)
            return 0;
        int tileStatus = 0;  // a missing ZTILEn means whole rows: the axis's length (1 beyond the first)
        if (fits_read_key(file, TLONGLONG, ("ZTILE" + n).c_str(), &tileLength, nullptr, &tileStatus) != 0)
            tileLength = k == 1 ? length : 1;
        image = std::min(kLimit, image * std::clamp<std::int64_t>(length, 1, kLimit));
        tile = std::min(kLimit, tile * std::clamp<std::int64_t>(tileLength, 1, kLimit));
    }
    return std::min(tile, image) * kWidestPixel;
}

bool IsGzipCompression(fitsfile* file)
{
    char type[FLEN_VALUE] = {};
    int status = 0;
    fits_read_key(file, TSTRING, "ZCMPTYPE", type, nullptr, &status);
    return status == 0 && (std::strcmp(type, "GZIP_1") == 0 || std::strcmp(type, "GZIP_2") == 0);
}

// Whether bytes are one whole gzip stream (as cfitsio reads it) unpacking to at most bound bytes.
bool WholeGzipStream(std::vector<unsigned char>& bytes, std::int64_t bound)
{
    z_stream stream {};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return false;
    std::vector<unsigned char> out(static_cast<std::size_t>(std::min<std::int64_t>(bound, 1 << 20)) + 1);
    stream.next_in = bytes.data();
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::int64_t total = 0;
    int result = Z_OK;
    while (result == Z_OK && total <= bound) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        total += static_cast<std::int64_t>(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && total <= bound;
}

// The tiles of one column: each whole. row names the damaged one.
bool ColumnWhole(fitsfile* file, int column, LONGLONG rows, std::int64_t bound, LONGLONG& row)
{
    // Deflate adds at most a few bytes per 16 KiB to what it cannot shrink, gzip 18 bytes.
    const std::int64_t longestStream = bound + bound / 8 + 1024;
    std::vector<unsigned char> bytes;
    for (row = 1; row <= rows; ++row) {
        LONGLONG length = 0, offset = 0;
        int status = 0;
        if (fits_read_descriptll(file, column, row, &length, &offset, &status) != 0 || length < 0
            || length > longestStream)
            return false;
        if (length == 0)
            continue;  // the tile is in another column (an uncompressed or gzip one)
        bytes.resize(static_cast<std::size_t>(length));
        int anyNull = 0;
        if (fits_read_col(file, TBYTE, column, row, 1, length, nullptr, bytes.data(), &anyNull, &status) != 0
            || !WholeGzipStream(bytes, bound))
            return false;
    }
    return true;
}
}  // namespace

bool GzipTilesWhole(fitsfile* file, std::int32_t hdu, std::string& reason)
{
    int status = 0;
    if (fits_is_compressed_image(file, &status) != 1)
        return true;
    std::vector<int> columns;
    for (const char* name : {"COMPRESSED_DATA", "GZIP_COMPRESSED_DATA"}) {
        int column = 0;
        status = 0;
        const bool gzip = std::strcmp(name, "GZIP_COMPRESSED_DATA") == 0 || IsGzipCompression(file);
        if (gzip && fits_get_colnum(file, CASEINSEN, const_cast<char*>(name), &column, &status) == 0)
            columns.push_back(column);
    }
    if (columns.empty())
        return true;
    LONGLONG rows = 0;
    status = 0;
    const std::int64_t bound = TileBound(file);
    if (fits_get_num_rowsll(file, &rows, &status) != 0 || bound <= 0) {
        reason = "HDU " + std::to_string(hdu) + " ist beschädigt: die Kacheln sind nicht lesbar";
        return false;
    }
    for (const int column : columns) {
        LONGLONG row = 0;
        if (!ColumnWhole(file, column, rows, bound, row)) {
            reason = "HDU " + std::to_string(hdu) + " ist beschädigt: Kachel " + std::to_string(row)
                    + " ist kein vollständiger gzip-Strom";
            return false;
        }
    }
    return true;
}
