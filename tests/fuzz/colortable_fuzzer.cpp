// ReadColorTable on arbitrary bytes, by an absolute name and by a name relative to the
// program directory: a false result leaves the destination untouched, a true one writes
// a complete table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/colortable.h"
#include "support/exedir.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

LOGPALETTE Sentinel()
{
    LOGPALETTE record;
    record.palVersion = 0xA5A5;
    record.palNumEntries = 0xA5A5;
    record.palPalEntry.fill(PALETTEENTRY {0xA5, 0xA5, 0xA5, 0xA5});
    return record;
}

void CheckRead(const std::string& name, bool reversed)
{
    const LOGPALETTE sentinel = Sentinel();
    LOGPALETTE table = sentinel;
    if (!ReadColorTable(name, table, reversed)) {
        fuzz::Require(table == sentinel, "a refused table leaves the destination");
        return;
    }
    fuzz::Require(table.palVersion == kPaletteVersion && table.palNumEntries == kMaxPaletteEntries,
                  "a read table has version 0x300 and 256 entries");
    for (const PALETTEENTRY& entry : table.palPalEntry)
        fuzz::Require(entry.peFlags == PC_NOCOLLAPSE, "every entry of a read table has PC_NOCOLLAPSE");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::WriteScratchFile("table.txt", bytes);
    const bool reversed = (fuzz::Selector(bytes) & 1) != 0;
    CheckRead(path, reversed);
    ExeDir = fuzz::ScratchDir();
    CheckRead("table.txt", !reversed);
    return 0;
}
