#pragma once
// Which row of the file the image buffer holds first. A load leaves the file's last row
// first (the readers mirror the rows); every FlipVertical turns it over again. Whatever
// the window shows, positions and samples count rows from the file's first row.
#include <cstdint>

enum class BufferRowOrder { LastFileRowFirst, FirstFileRowFirst };

// The file row that buffer row `row` holds, both counted from 1; the same rule gives the
// buffer row of a file row.
inline std::int32_t FileRowOf(BufferRowOrder order, std::int32_t row, std::int32_t height)
{
    return order == BufferRowOrder::FirstFileRowFirst ? row : height - row + 1;
}

// The order after one more FlipVertical.
inline BufferRowOrder Flipped(BufferRowOrder order)
{
    return order == BufferRowOrder::LastFileRowFirst ? BufferRowOrder::FirstFileRowFirst
                                                     : BufferRowOrder::LastFileRowFirst;
}
