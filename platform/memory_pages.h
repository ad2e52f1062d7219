#pragma once
// Memory for large pictures, laid out for the system's page handling. Fresh pages arrive
// one fault at a time, and on some machines a fault costs more than filling the page. A
// block that starts on a 2 MiB boundary, covers whole 2 MiB ranges and carries the
// transparent-huge-page hint takes one fault per 2 MiB instead of one per 4 KiB page.
// Blocks come from malloc's family: std::free releases them, and memory checkers watch
// them like any other.
#include <QImage>

#include <cstddef>

// An uninitialised block of bytes bytes, huge-page aligned when it holds at least one
// huge page; null when there is no memory for it or bytes is 0.
void* AllocatePageAligned(std::size_t bytes);

// An uninitialised width × height image of format (rows of Qt's usual 32-bit aligned
// length) whose pixels live in such a block, freed with the image; a null image when it
// cannot be made.
QImage PageAlignedImage(int width, int height, QImage::Format format);
