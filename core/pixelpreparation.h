#pragma once
// The pixels of a freshly read FITS data unit made ready for display: big-endian values
// in host order, the 16-bit or 32-bit zero offset applied, the range computed, and the
// rows in the order asked for (buffer row 1 the last row of the file, or the first).
#include "core/imgbuffer.h"

// As SwapByteOrder, AddOffset16 (BZERO exactly 32768 on 16-bit data: values become
// unsigned, BZero 0) or AddOffset32 (any other non-zero BZERO on 32-bit data), IsUnsigned,
// ComputeRange and, for LastFileRowFirst, FlipVertical one after another would leave the
// buffer.
void PrepareFitsPixels(Timgbuffer& buffer, BufferRowOrder order);
