// ReadColorTable on arbitrary bytes, by an absolute name and by a name relative to the
// program directory: a false result leaves the destination untouched, a true one writes
// a complete table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/colortable.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Transparent colours: a table read from a file has opaque ones only.
PaletteColours Sentinel()
{
    PaletteColours colours;
    colours.fill(0x00A5A5A5u);
    return colours;
}

void CheckRead(const std::string& name, bool reversed, const std::string& programDir)
{
    const PaletteColours sentinel = Sentinel();
    PaletteColours table = sentinel;
    if (!ReadColorTable(name, table, reversed, programDir)) {
        fuzz::Require(table == sentinel, "a refused table leaves the destination");
        return;
    }
    for (const QRgb colour : table)
        fuzz::Require(qAlpha(colour) == 255, "every entry of a read table is written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::WriteScratchFile("table.txt", bytes);
    const bool reversed = (fuzz::Selector(bytes) & 1) != 0;
    CheckRead(path, reversed, std::string());
    CheckRead("table.txt", !reversed, fuzz::ScratchDir());
    return 0;
}
