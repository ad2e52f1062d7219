#pragma once
// One zlib stream made of independently deflated pieces, as pigz does: every piece but
// the last ends on a byte boundary with an empty stored block and carries no history
// over, so the pieces can be compressed on different threads and simply joined.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/byteblock.h"

// A deflated piece: its raw deflate bytes (size of them in output) and the Adler-32 of
// its input.
struct DeflatedPiece {
    ByteBlock output;
    std::size_t size = 0;
    std::uint32_t adler = 1;
    std::size_t inputSize = 0;
};

// One compressor, for one thread at a time: ISA-L level 1 for pieces of 64 KiB and more,
// zlib's fastest level below that; ISA-L's working memory is allocated once and zeroed for
// each piece.
class PieceDeflater {
public:
    // Deflates size bytes at data into piece, reusing its memory. The last piece ends
    // the deflate stream. False when there is no memory for the work.
    bool Deflate(const std::uint8_t* data, std::size_t size, bool last, DeflatedPiece& piece);

private:
    std::vector<std::uint8_t> levelBuffer_;
};

// The two bytes that open the zlib stream (deflate, 32 KiB window, fastest).
inline constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};

// The Adler-32 of two inputs one after the other, from theirs and the second's length.
std::uint32_t CombineAdler(std::uint32_t first, std::uint32_t second, std::size_t secondSize);
