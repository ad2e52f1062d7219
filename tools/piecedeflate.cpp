#include "tools/piecedeflate.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <new>

namespace {
// Level 1: about as fast as ISA-L's level 0 on noise, and far smaller on pictures with
// large clipped areas.
constexpr int kLevel = 1;

// Room for the deflated piece: ISA-L falls back to stored blocks on incompressible input,
// which add a few bytes per 64 KiB; the second try has room for anything.
std::size_t OutputRoom(std::size_t size, int attempt)
{
    return attempt == 0 ? size + size / 64 + 1024 : 2 * size + 65536;
}
// ISA-L's stateless deflate of a few hundred bytes (measured: 40 and 200) now and then
// gives other, equally valid bytes from one run to the next, while larger inputs always
// give the same. Small pieces go through zlib, whose output depends on the input alone,
// so a picture is written byte for byte the same every time.
constexpr std::size_t kSmallestIsalPiece = std::size_t {64} << 10;

// zlib's raw deflate of one piece, ended on a byte boundary as ISA-L's pieces are.
bool DeflateSmallPiece(const std::uint8_t* data, std::size_t size, bool last, DeflatedPiece& piece)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const std::size_t room = deflateBound(&stream, static_cast<uLong>(size)) + 16;
    bool ok = piece.output.Reserve(room);
    if (ok) {
        stream.next_in = const_cast<std::uint8_t*>(data);
        stream.avail_in = static_cast<uInt>(size);
        stream.next_out = piece.output.Data();
        stream.avail_out = static_cast<uInt>(room);
        const int status = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
        ok = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0;
        piece.size = room - stream.avail_out;
        piece.adler = static_cast<std::uint32_t>(adler32(1, data, static_cast<uInt>(size)));
    }
    deflateEnd(&stream);
    return ok;
}
}  // namespace

bool PieceDeflater::Deflate(const std::uint8_t* data, std::size_t size, bool last, DeflatedPiece& piece)
{
    piece.inputSize = size;
    if (size < kSmallestIsalPiece) {
        if (DeflateSmallPiece(data, size, last, piece))
            return true;
        piece.size = 0;
        return false;
    }
    try {
        // Zeroed for each piece: ISA-L may find matches through hash entries an earlier piece
        // left there, which keeps the data right but makes the bytes depend on that history.
        levelBuffer_.assign(ISAL_DEF_LVL1_DEFAULT, 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::size_t room = OutputRoom(size, attempt);
            if (!piece.output.Reserve(room))
                break;
            isal_zstream stream {};  // zeroed: the initialisation leaves some of its state as it finds it
            isal_deflate_stateless_init(&stream);
            stream.level = kLevel;
            stream.level_buf = levelBuffer_.data();
            stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer_.size());
            stream.next_in = const_cast<std::uint8_t*>(data);
            stream.avail_in = static_cast<std::uint32_t>(size);
            stream.next_out = piece.output.Data();
            stream.avail_out = static_cast<std::uint32_t>(room);
            stream.end_of_stream = last ? 1 : 0;
            stream.flush = last ? NO_FLUSH : FULL_FLUSH;
            if (isal_deflate_stateless(&stream) == COMP_OK) {
                piece.size = room - stream.avail_out;
                piece.adler = isal_adler32(1, data, size);
                return true;
            }
        }
    } catch (const std::bad_alloc&) { }
    piece.size = 0;
    return false;
}

std::uint32_t CombineAdler(std::uint32_t first, std::uint32_t second, std::size_t secondSize)
{
    return static_cast<std::uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondSize)));
}
