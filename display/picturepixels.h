#pragma once
// Pictures of display indices in the pixel forms the screen and the image files take.
// The memory of large pictures is laid out for huge pages (support/pageblock.*).
#include <QImage>

#include <array>
#include <cstdint>
#include <optional>

// The grey each display index stands for, when every colour of a table is a grey.
using GreyLevels = std::array<std::uint8_t, 256>;
std::optional<GreyLevels> GreyLevelsOf(const QRgb* colours, int count);

// True when each of the first count indices is its own grey: the index rows are the grey
// picture already.
bool IsGreyRamp(const GreyLevels& grey, int count);

// A zeroed width × height image of format (rows of Qt's usual 32-bit aligned length) on
// such memory, freed with the image; a null image when it cannot be made.
QImage NewPicture(int width, int height, QImage::Format format);

// The greys of an indexed picture's first width columns, one byte per pixel. When each
// index is its own grey this is a view of the index rows themselves (no copy; it keeps
// the indexed picture alive); otherwise a converted copy. Null when a colour of the
// picture's table is not a grey, or there is no memory.
QImage GreyPicture(const QImage& indexed, int width);

// The colours of an indexed picture's first width columns as 32-bit screen pixels
// (QImage::Format_RGB32); null when there is no memory.
QImage ColourPicture(const QImage& indexed, int width);
