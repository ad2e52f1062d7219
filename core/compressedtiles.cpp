#include "core/compressedtiles.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/pliostream.h"
#include "core/ricestream.h"

namespace {
// Bytes of one tile's pixels in the widest form a gzip tile holds (8-byte floats).
constexpr std::int64_t kWidestPixel = 8;
constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / (2 * kWidestPixel);

// The image's axis lengths (ZNAXISn) and tile lengths (ZTILEn) along each axis.
struct TileGeometry {
    std::vector<std::int64_t> axes;
    std::vector<std::int64_t> tiles;

    // The pixels of tile row (from 1), the first axis running fastest; tiles at the
    // image's far edges are cut to it.
    std::int64_t Pixels(LONGLONG row) const
    {
        std::int64_t index = row - 1, pixels = 1;
        for (std::size_t k = 0; k < axes.size(); ++k) {
            const std::int64_t along = (axes[k] + tiles[k] - 1) / tiles[k];
            const std::int64_t start = index % along * tiles[k];
            index /= along;
            pixels = std::min(kLimit, pixels * std::min(tiles[k], axes[k] - start));
        }
        return pixels;
    }

    // The largest unpacked size a tile may have, in the widest pixels.
    std::int64_t LargestTileBytes() const
    {
        std::int64_t tile = 1, image = 1;
        for (std::size_t k = 0; k < axes.size(); ++k) {
            image = std::min(kLimit, image * axes[k]);
            tile = std::min(kLimit, tile * tiles[k]);
        }
        return std::min(tile, image) * kWidestPixel;
    }
};

std::optional<TileGeometry> GeometryOf(fitsfile* file)
{
    int status = 0, axes = 0;
    if (fits_read_key(file, TINT, "ZNAXIS", &axes, nullptr, &status) != 0 || axes <= 0 || axes > 999)
        return std::nullopt;
    TileGeometry geometry;
    for (int k = 1; k <= axes; ++k) {
        LONGLONG length = 0, tileLength = 0;
        const std::string n = std::to_string(k);
        if (fits_read_key(file, TLONGLONG, ("ZNAXIS" + n).c_str(), &length, nullptr, &status) != 0)
            return std::nullopt;
        int tileStatus = 0;  // a missing ZTILEn means whole rows: the axis's length (1 beyond the first)
        if (fits_read_key(file, TLONGLONG, ("ZTILE" + n).c_str(), &tileLength, nullptr, &tileStatus) != 0)
            tileLength = k == 1 ? length : 1;
        geometry.axes.push_back(std::clamp<std::int64_t>(length, 1, kLimit));
        geometry.tiles.push_back(std::clamp<std::int64_t>(tileLength, 1, kLimit));
    }
    return geometry;
}

enum class Compression { Gzip, Rice, Hcompress, Plio, Other };

// cfitsio's names for the compression of the COMPRESSED_DATA column.
Compression CompressionOf(fitsfile* file)
{
    char type[FLEN_VALUE] = {};
    int status = 0;
    fits_read_key(file, TSTRING, "ZCMPTYPE", type, nullptr, &status);
    const std::string_view name = status == 0 ? type : "";
    if (name == "GZIP_1" || name == "GZIP_2")
        return Compression::Gzip;
    if (name == "RICE_1" || name == "RICE_ONE")
        return Compression::Rice;
    if (name == "HCOMPRESS_1")
        return Compression::Hcompress;
    if (name == "PLIO_1")
        return Compression::Plio;
    return Compression::Other;
}

// The Rice block size (ZVAL1) and pixel width (ZVAL2, else 4), read as cfitsio reads them:
// very old files name NOISEBIT in ZVAL2's place, and some give the two the other way round.
struct RiceParameters {
    int blockSize = 0;
    int bytesPerPixel = 4;
};

RiceParameters RiceParametersOf(fitsfile* file)
{
    RiceParameters rice;
    int status = 0;
    fits_read_key(file, TINT, "ZVAL1", &rice.blockSize, nullptr, &status);
    char name[FLEN_VALUE] = {};
    int nameStatus = 0;
    const bool oldFormat = fits_read_key(file, TSTRING, "ZNAME2", name, nullptr, &nameStatus) == 0
            && std::strcmp(name, "NOISEBIT") == 0;
    int widthStatus = 0;
    if (oldFormat || fits_read_key(file, TINT, "ZVAL2", &rice.bytesPerPixel, nullptr, &widthStatus) != 0)
        rice.bytesPerPixel = 4;
    if (rice.blockSize < 16 && rice.bytesPerPixel > 8)
        std::swap(rice.blockSize, rice.bytesPerPixel);
    if (status != 0)
        rice.blockSize = 0;  // none: cfitsio refuses the HDU
    return rice;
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

// An HCOMPRESS tile's own header: its magic code, and its size (two 4-byte integers, big
// end first), by which cfitsio's decoder fills the tile's buffer. The size must be the
// tile's at most. (The decoder is not told where the stream ends, so a damaged stream
// after the header can still make it read on; it writes no further.)
bool HcompressHeaderFits(const std::vector<unsigned char>& bytes, std::int64_t tilePixels)
{
    constexpr std::size_t kHeaderBytes = 2 + 4 + 4 + 4 + 8 + 3;  // magic, nx, ny, scale, sum, bit planes
    if (bytes.size() < kHeaderBytes || bytes[0] != 0xDD || bytes[1] != 0x99)
        return false;
    const auto integer = [&](std::size_t at) {
        return static_cast<std::int32_t>(std::uint32_t {bytes[at]} << 24 | std::uint32_t {bytes[at + 1]} << 16
                                         | std::uint32_t {bytes[at + 2]} << 8 | bytes[at + 3]);
    };
    const std::int64_t nx = integer(2), ny = integer(6);
    return nx > 0 && ny > 0 && nx * ny <= tilePixels;
}

// The bytes from the start of the data unit at which the heap begins and ends.
struct Heap {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

std::optional<Heap> HeapOf(fitsfile* file)
{
    LONGLONG rowBytes = 0, rows = 0, heapBytes = 0;
    int status = 0;
    fits_read_key(file, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status);
    fits_read_key(file, TLONGLONG, "NAXIS2", &rows, nullptr, &status);
    fits_read_key(file, TLONGLONG, "PCOUNT", &heapBytes, nullptr, &status);
    constexpr LONGLONG kFileLimit = LONGLONG {1} << 50;  // beyond any file; keeps the sums exact
    if (status != 0 || rowBytes < 0 || rows < 0 || heapBytes < 0 || rowBytes > kFileLimit || rows > kFileLimit
        || heapBytes > kFileLimit || rowBytes * rows > kFileLimit)
        return std::nullopt;
    LONGLONG start = rowBytes * rows;
    int theapStatus = 0;  // no THEAP: the heap follows the table
    fits_read_key(file, TLONGLONG, "THEAP", &start, nullptr, &theapStatus);
    if (start < rowBytes * rows || start > rowBytes * rows + heapBytes)
        return std::nullopt;
    return Heap {start, rowBytes * rows + heapBytes};
}

struct TileColumn {
    int number = 0;
    Compression compression = Compression::Other;
    std::int64_t elementBytes = 1;
};

// The columns that hold tiles: compressed ones (gzip by ZCMPTYPE or by name) and
// uncompressed ones. cfitsio takes the first column of a name.
std::vector<TileColumn> TileColumns(fitsfile* file)
{
    std::vector<TileColumn> columns;
    const Compression compression = CompressionOf(file);
    for (const std::string_view name : {"COMPRESSED_DATA", "GZIP_COMPRESSED_DATA", "UNCOMPRESSED_DATA"}) {
        TileColumn column;
        int status = 0;
        fits_get_colnum(file, CASEINSEN, const_cast<char*>(name.data()), &column.number, &status);
        if (status != 0 && status != COL_NOT_UNIQUE)
            continue;
        if (name == "COMPRESSED_DATA")
            column.compression = compression;
        else if (name == "GZIP_COMPRESSED_DATA")
            column.compression = Compression::Gzip;
        int type = 0;
        LONGLONG repeat = 0, width = 0;
        status = 0;
        fits_get_coltypell(file, column.number, &type, &repeat, &width, &status);
        column.elementBytes = std::clamp<LONGLONG>(width, 1, 16);
        columns.push_back(column);
    }
    return columns;
}

bool InsideHeap(LONGLONG length, LONGLONG offset, std::int64_t elementBytes, const Heap& heap)
{
    const std::int64_t room = heap.end - heap.start;
    return length >= 0 && offset >= 0 && offset <= room && length <= (room - offset) / elementBytes;
}

// What the tiles are checked against: where they may lie, and what they unpack to.
struct TileRules {
    Heap heap;
    TileGeometry geometry;
    RiceParameters rice;
};

enum class TileFault { None, OutsideHeap, BrokenGzip, BrokenRice, BrokenHcompress, BrokenPlio };

// Whether the bytes of tile row read as its compression is read.
TileFault StreamFault(Compression compression, std::vector<unsigned char>& bytes, const TileRules& rules,
                      LONGLONG row)
{
    switch (compression) {
        case Compression::Gzip:
            return WholeGzipStream(bytes, rules.geometry.LargestTileBytes()) ? TileFault::None
                                                                             : TileFault::BrokenGzip;
        case Compression::Rice:
            return RiceStreamInside(bytes, rules.geometry.Pixels(row), rules.rice.blockSize,
                                    rules.rice.bytesPerPixel)
                    ? TileFault::None
                    : TileFault::BrokenRice;
        case Compression::Hcompress:
            return HcompressHeaderFits(bytes, rules.geometry.Pixels(row)) ? TileFault::None
                                                                          : TileFault::BrokenHcompress;
        case Compression::Plio:
        case Compression::Other:
            break;
    }
    return TileFault::None;
}

// A PLIO tile's line list, read as the 16-bit words cfitsio decodes.
TileFault PlioFault(fitsfile* file, const TileColumn& column, LONGLONG row, LONGLONG length,
                    const TileRules& rules)
{
    std::vector<std::int16_t> words(static_cast<std::size_t>(length));
    int status = 0, anyNull = 0;
    if (fits_read_col(file, TSHORT, column.number, row, 1, length, nullptr, words.data(), &anyNull, &status)
        != 0)
        return TileFault::OutsideHeap;
    return PlioStreamInside(words, rules.geometry.Pixels(row)) ? TileFault::None : TileFault::BrokenPlio;
}

// The first damaged tile of a column, named by row.
TileFault ColumnFault(fitsfile* file, const TileColumn& column, LONGLONG rows, const TileRules& rules,
                      LONGLONG& row)
{
    // Deflate adds at most a few bytes per 16 KiB to what it cannot shrink, gzip 18 bytes.
    const std::int64_t bound = rules.geometry.LargestTileBytes();
    const std::int64_t longestGzip = bound + bound / 8 + 1024;
    std::vector<unsigned char> bytes;
    for (row = 1; row <= rows; ++row) {
        LONGLONG length = 0, offset = 0;
        int status = 0;
        if (fits_read_descriptll(file, column.number, row, &length, &offset, &status) != 0
            || !InsideHeap(length, offset, column.elementBytes, rules.heap))
            return TileFault::OutsideHeap;
        if (column.compression == Compression::Other || length == 0)
            continue;  // an empty tile is in another column (an uncompressed or gzip one)
        if (column.compression == Compression::Plio) {
            if (const TileFault fault = PlioFault(file, column, row, length, rules); fault != TileFault::None)
                return fault;
            continue;
        }
        if (column.compression == Compression::Gzip && length > longestGzip)
            return TileFault::BrokenGzip;
        bytes.resize(static_cast<std::size_t>(length));
        int anyNull = 0;
        if (fits_read_col(file, TBYTE, column.number, row, 1, length, nullptr, bytes.data(), &anyNull,
                          &status)
            != 0)
            return TileFault::OutsideHeap;
        if (const TileFault fault = StreamFault(column.compression, bytes, rules, row);
            fault != TileFault::None)
            return fault;
    }
    return TileFault::None;
}

std::string FaultText(TileFault fault, LONGLONG row)
{
    const std::string tile = "Kachel " + std::to_string(row);
    switch (fault) {
        case TileFault::OutsideHeap:
            return tile + " liegt nicht in den Daten der HDU";
        case TileFault::BrokenGzip:
            return tile + " ist kein vollständiger gzip-Strom";
        case TileFault::BrokenRice:
            return tile + " ist kein vollständiger Rice-Strom";
        case TileFault::BrokenHcompress:
            return tile + " hat keinen zur Kachel passenden HCOMPRESS-Kopf";
        case TileFault::BrokenPlio:
            return tile + " ist keine vollständige PLIO-Liste";
        case TileFault::None:
            break;
    }
    return {};
}
}  // namespace

bool CompressedTilesSound(fitsfile* file, std::int32_t hdu, std::string& reason)
{
    int status = 0;
    if (fits_is_compressed_image(file, &status) != 1)
        return true;
    const std::string damaged = "HDU " + std::to_string(hdu) + " ist beschädigt: ";
    const std::optional<Heap> heap = HeapOf(file);
    const std::optional<TileGeometry> geometry = GeometryOf(file);
    LONGLONG rows = 0;
    status = 0;
    if (fits_get_num_rowsll(file, &rows, &status) != 0 || !heap || !geometry) {
        reason = damaged + "die Kacheln sind nicht lesbar";
        return false;
    }
    const TileRules rules {*heap, *geometry, RiceParametersOf(file)};
    for (const TileColumn& column : TileColumns(file)) {
        LONGLONG row = 0;
        const TileFault fault = ColumnFault(file, column, rows, rules, row);
        if (fault != TileFault::None) {
            reason = damaged + FaultText(fault, row);
            return false;
        }
    }
    return true;
}
