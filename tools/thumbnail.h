#pragma once
// Thumbnails: a picture of display indices scaled down by area averaging.
//
// Target pixel (i, j) of a tw × th thumbnail of a w × h picture covers the source
// rectangle [i·w/tw, (i+1)·w/tw) × [j·h/th, (j+1)·h/th) exactly, fractions included: a
// source pixel cut by a target edge counts with the part of its area that lies inside.
// The target index is the area-weighted mean of the covered indices, rounded half to
// even, computed in integers (weights in units of 1/tw by 1/th of a source pixel).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The size that fits maxSide × maxSide: the picture itself when it fits, else the longer
// side becomes maxSide and the shorter one its share of it, rounded half up and at
// least 1. Never larger than the picture.
PictureSize FitWithin(PictureSize picture, std::int32_t maxSide);

// Rows of 1-byte indices: row y at first + y × bytesPerLine (negative walks upward).
struct IndexRows {
    const std::uint8_t* first = nullptr;
    PictureSize size;
    std::ptrdiff_t bytesPerLine = 0;
};

// The target.width × target.height thumbnail, rows top first without padding. The
// target must be no larger than the source in either direction, and not empty.
// With an undefined index (a float picture's undefined pixels), pixels of that index are
// left out of every mean, and a target pixel that covers only such pixels takes it.
std::vector<std::uint8_t> AverageDown(const IndexRows& source, PictureSize target,
                                      std::optional<std::uint8_t> undefined = std::nullopt);
