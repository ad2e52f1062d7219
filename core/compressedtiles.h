#pragma once
// The tiles of a tile-compressed image, checked before cfitsio unpacks them. cfitsio takes
// each tile's descriptor (length, place in the heap) on trust and asks for that much
// memory before it reads a byte; it grows its output without end on a gzip stream that
// stops short (a damaged file hangs the program until memory runs out); its Rice and PLIO
// decoders read past the end of a damaged stream, and its HCOMPRESS decoder fills as many
// pixels as the stream says.
#include <fitsio.h>

#include <cstdint>
#include <string>

// True when the current HDU is not a compressed image, or each of its tiles lies inside
// the HDU's heap, each gzip tile (ZCMPTYPE GZIP_1/GZIP_2, or a GZIP_COMPRESSED_DATA
// column) is a whole gzip stream that unpacks to no more than a tile can hold, and each
// Rice or PLIO tile is read whole without passing its end, and each HCOMPRESS tile's own
// size fits the tile. Otherwise false with the reason, naming the tile.
bool CompressedTilesSound(fitsfile* file, std::int32_t hdu, std::string& reason);
