#pragma once
// The gzip tiles of a tile-compressed image, checked before cfitsio unpacks them: cfitsio
// grows its output without end on a gzip stream that stops short (a damaged file hangs the
// program until memory runs out), so every such tile must be a whole gzip stream that
// unpacks to no more than a tile can hold.
#include <fitsio.h>

#include <string>

// True when the current HDU is not a compressed image, holds no gzip tiles (ZCMPTYPE
// GZIP_1/GZIP_2, or a GZIP_COMPRESSED_DATA column), or each of its gzip tiles is whole.
// Otherwise false with the reason, naming the tile.
bool GzipTilesWhole(fitsfile* file, std::int32_t hdu, std::string& reason);
