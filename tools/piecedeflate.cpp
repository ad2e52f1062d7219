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
}  // namespace

PieceDeflater::PieceDeflater() = default;

bool PieceDeflater::Deflate(const std::uint8_t* data, std::size_t size, bool last, DeflatedPiece& piece)
{
    piece.inputSize = size;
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
