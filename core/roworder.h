#pragma once
// Which file row the buffer holds as row 1. A load leaves the last row of the file (for a
// BMP, its bottom row) first unless asked for the other order; every FlipVertical
// reverses it.
enum class BufferRowOrder { LastFileRowFirst, FirstFileRowFirst };
