#pragma once
// The primary header of a FITS file: its blocks read into the card area, and the cards
// the reader acts on (BITPIX, NAXIS, NAXIS1, NAXIS2, BZERO, BSCALE, BLANK, DATE-OBS, TIME-OBS/UT-START,
// END); every other card is kept but not examined.
#include <cstdint>
#include <optional>

#include "core/imgbuffer.h"
#include "core/observationtime.h"
#include "support/blockfile.h"

// LoadFits's refusals of files another reader may take up (core/imagefile).
inline constexpr const char* kFloatBitpixReason
        = "Gleitkomma-Bilder (BITPIX -32/-64) werden nicht unterstützt";
inline constexpr const char* kBitpix64Reason
        = "Bilder mit 64-Bit-Ganzzahlen (BITPIX 64) werden nicht unterstützt";
inline constexpr const char* kNotSimpleReason = "Keine FITS-Datei: die erste Karte ist nicht SIMPLE";

// What the cards say about the data unit and the observation time. The sizes are applied
// to the buffer only once the data are about to be read, so a failed header never makes
// the buffer describe more pixels than its memory holds. Date and time parts start at 0
// for every load, so nothing of an earlier file's date stays: a header without DATE-OBS
// gives year 0, month 0, day 0 (ObsText "0-0-0 ...", ObsJD = CalcJD(0, 0, 0, hours),
// 1721025.5 at 0 h), and without TIME-OBS/UT-START the time 0:0:0. A text the parsers
// understand only in part gives the parts they wrote, the rest 0.
struct HeaderFacts {
    // The sizes start at 0 for every load: a header without NAXIS1 or NAXIS2 (or with
    // NAXIS = 0) describes a primary without pixels, never the sizes of an earlier image.
    std::int32_t naxis = -1;  // -1: no clean NAXIS card
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasWidth = false;  // a clean NAXIS1 card was seen
    bool hasHeight = false;
    std::int32_t bytesPerPixel = 0;
    std::optional<std::int32_t> blank;  // a clean BLANK card's value, as stored in the file
    ObservationParts observation;
};

// Reads the header blocks until the END card, however many there are: blocks 1 to 4
// straight into the card area, later ones into the buffer's ExtraHeaderCards. Every card up
// to END is examined wherever it stands. Sets CardIndex (the END card's number), DataOffset
// (2880 × the blocks up to the END block), BZero and BScale of buffer as it goes and the
// rest into facts. False, with LastLoadError saying why, on a header that ends (or a file
// that ends) before END, a first card other than SIMPLE, an unsupported BITPIX, or no
// BITPIX at all.
bool ReadFitsHeader(BlockFile& file, Timgbuffer& buffer, HeaderFacts& facts);
