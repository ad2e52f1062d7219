// Header text → world coordinate system → sky positions and status text at a few pixels.
// An input with a line break is read as one card per line (padded or cut to 80
// characters), so that mutations keep to card boundaries; one without is taken as card
// bytes as they are. Half of the inputs also go through a buffer's card area and the
// readout the viewer uses.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/celestialwcs.h"
#include "core/imgbuffer.h"
#include "core/pixelreadout.h"
#include "core/readouttext.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string CardsOf(std::string_view bytes)
{
    if (bytes.find('\n') == std::string_view::npos)
        return std::string(bytes);
    std::string cards;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string card(bytes.substr(0, std::min<std::size_t>(end, kCardLength)));
        card.resize(kCardLength, ' ');
        cards += card;
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return cards;
}

void CheckPosition(const SkyPosition& position, const CelestialAxes& axes)
{
    fuzz::Require(position.longitude >= 0.0 && position.longitude < 360.0, "longitude in [0, 360)");
    fuzz::Require(position.latitude >= -90.0 && position.latitude <= 90.0, "latitude in [-90, 90]");
    const std::string text = FormatSky(position, axes);
    fuzz::Require(text.find("  ") != std::string::npos, "two fields in the sky text");
}

void CheckWcs(const CelestialWcs& wcs)
{
    const CelestialAxes& axes = wcs.Axes();
    fuzz::Require(wcs.HasSky() == !axes.longitudeName.empty(), "axis names exactly with a sky system");
    fuzz::Require(wcs.HasSky() == !axes.latitudeType.empty(), "axis types exactly with a sky system");
    constexpr double kPositions[][2] = {{1.0, 1.0},       {0.5, 0.5},      {100.0, 37.25},
                                        {4096.0, 4096.0}, {-1.0e6, 1.0e6}, {1.0e300, -1.0e300}};
    for (const auto& [x, y] : kPositions) {
        const std::optional<SkyPosition> position = wcs.PixelToSky(x, y);
        fuzz::Require(!position || wcs.HasSky(), "no position without a sky system");
        if (position)
            CheckPosition(*position, axes);
    }
}

// The cards in a 3 x 2 image's card area, read as the viewer would after a load.
void CheckReadout(const std::string& cards)
{
    Timgbuffer buffer;
    if (buffer.Allocate(3, 2, 2) != 0)
        return;
    buffer.Header.fill(' ');
    std::memcpy(buffer.Header.data(), cards.data(), std::min(cards.size(), buffer.Header.size()));
    const ImageReadout readout = ReadoutAfterLoad(buffer, ImageOrigin::Fits);
    for (const std::int32_t y : {1, 2, 3}) {
        const PixelReadout read = readout.Read(buffer, BufferRowOrder::LastFileRowFirst, 3, y);
        fuzz::Require((read.status == ReadoutStatus::Ok) == (y <= 2), "a value exactly inside the image");
        fuzz::Require(StatusText(read).empty() == (y > 2), "a status text exactly inside the image");
        if (read.sky)
            CheckPosition(*read.sky, read.axes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string cards = CardsOf(bytes);
    CheckWcs(CelestialWcs(cards));
    if (fuzz::Selector(bytes) % 2 == 0)
        CheckReadout(cards);
    return 0;
}
