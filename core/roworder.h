#pragma once
// Which row of the file the image buffer holds first. A load leaves the file's last row
// first (the readers mirror the rows); every FlipVertical turns it over again. Whatever
// the window shows, positions and samples count rows from the file's first row.
enum class BufferRowOrder { LastFileRowFirst, FirstFileRowFirst };

// The order after one more FlipVertical.
inline BufferRowOrder Flipped(BufferRowOrder order)
{
    return order == BufferRowOrder::LastFileRowFirst ? BufferRowOrder::FirstFileRowFirst
                                                     : BufferRowOrder::LastFileRowFirst;
}
