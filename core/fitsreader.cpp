// Timgbuffer::LoadFits: open, header, data unit, pixel preparation.
#include "core/fitsreader.h"

#include <limits>
#include <string>

#include "core/fitsheader.h"
#include "core/pixelpreparation.h"
#include "core/pixelvalue.h"
#include "core/observationtime.h"
#include "support/blockfile.h"
#include "support/filereason.h"

namespace {

constexpr int kByteRecords = 100;  // OpenForRead mode: records of one byte

// Sizes the pixel memory from the header and reads the data unit into it in one call.
// Negative sizes and byte counts beyond the 32-bit range are refused before anything
// is applied to the buffer.
bool ReadData(BlockFile& file, Timgbuffer& buffer, const HeaderFacts& facts)
{
    if (facts.width < 0 || facts.height < 0 || facts.bytesPerPixel < 0) {
        buffer.LastLoadError = "Ungültige Bildgröße: NAXIS1 oder NAXIS2 ist negativ";
        return false;
    }
    constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();
    const std::int64_t pixels = std::int64_t {facts.width} * facts.height;
    // The pixel count is checked before the byte count can pass 64 bits.
    if (pixels > kMaxBytes || pixels * (facts.bytesPerPixel == 0 ? 2 : facts.bytesPerPixel) > kMaxBytes) {
        buffer.LastLoadError = "Das Bild ist zu groß für einen Puffer (höchstens 2 GiB)";
        return false;
    }

    buffer.Width = facts.width;
    buffer.Height = facts.height;
    buffer.BytesPerPixel = facts.bytesPerPixel;
    if (pixels > 0)
        buffer.Allocate(facts.width, facts.height, facts.bytesPerPixel);
    SetObservationTime(buffer, facts.observation);

    const auto byteCount = static_cast<std::int32_t>(pixels * facts.bytesPerPixel);
    if (byteCount == 0)
        return true;
    const std::int32_t got = ReadBlockAt(byteCount, buffer.Data.get(), buffer.DataOffset, file);
    if (got < 0)
        buffer.LastLoadError = "Lesefehler in den Bilddaten";
    else if (got < byteCount)
        buffer.LastLoadError = "Die Bilddaten sind unvollständig: " + std::to_string(byteCount)
                + " Bytes erwartet, " + std::to_string(got) + " gefunden";
    return got >= byteCount;
}
}  // namespace

bool Timgbuffer::LoadFits(const std::string& fileName, BufferRowOrder order)
{
    FileName = fileName;
    LastLoadError.clear();
    Format = PixelFormat::Integer;
    BlankPixel.reset();
    BlockFile file;
    if (ProbeFile(file, FileName) != 0 || OpenForRead(file, kByteRecords) != 0) {
        LastLoadError = WhyFileCannotBeRead(FileName);
        return false;
    }
    HeaderFacts facts;
    const bool read = ReadFitsHeader(file, *this, facts) && ReadData(file, *this, facts);
    CloseBlockFile(file);
    if (!read)
        return false;
    PrepareFitsPixels(*this, order);
    BlankPixel = facts.blank ? HeldValueOf(ScalingAfterLoad(*this, ImageOrigin::Fits), *facts.blank)
                             : std::nullopt;
    return true;
}
