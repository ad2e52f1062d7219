/*
 * Writes a grey picture as binary PGM into a file the caller owns, returning the system's error
 * text when any write or the final flush fails.
 */
#include "tools/pgmwrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string WritePgm(std::FILE* file, const PngRows& rows)
{
    if (rows.first == nullptr || rows.width <= 0 || rows.height <= 0 || rows.colour != PngColour::Grey)
        return "the picture has no grey pixels";
    const auto width = static_cast<std::size_t>(rows.width);
    bool ok = std::fprintf(file, "P5\n%d %d\n255\n", rows.width, rows.height) > 0;
    for (std::int32_t y = 0; ok && y < rows.height; ++y)
        ok = std::fwrite(rows.first + y * rows.bytesPerLine, 1, width, file) == width;
    ok = ok && std::fflush(file) == 0;
    return ok ? std::string() : std::strerror(errno);
}
