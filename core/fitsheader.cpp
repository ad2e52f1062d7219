#include "core/fitsheader.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "core/headercard.h"

namespace {

constexpr int kAreaBlocks = kCardCount / kCardsPerBlock;
constexpr std::int64_t kLastReachableByte = std::numeric_limits<std::int32_t>::max();

enum class CardOutcome { Next, End, Refused };

std::string UnsupportedBitpix(std::int32_t bitpix)
{
    if (bitpix == -32 || bitpix == -64)
        return kFloatBitpixReason;
    if (bitpix == 64)
        return kBitpix64Reason;
    return "BITPIX " + std::to_string(bitpix) + " wird nicht unterstützt (nur 8, 16 und 32)";
}

// A clean integer becomes the axis length and counts as given; other texts are passed over. An integer
// beyond the 32-bit range is refused: taking a part of it would describe another image.
bool TakeAxisLength(const char* card, const char* keyword, std::int32_t& length, bool& seen,
                    Timgbuffer& buffer)
{
    const std::string field = CardNumericField(card);
    const IntegerField axis = ParseIntegerField(field);
    if (axis.outOfRange) {
        buffer.LastLoadError = field.front() == '-'
                ? "Ungültige Bildgröße: NAXIS1 oder NAXIS2 ist negativ"
                : std::string(keyword) + " ist zu groß (höchstens 2147483647)";
        return false;
    }
    if (axis.clean) {
        length = axis.value;
        seen = true;
    }
    return true;
}

CardOutcome ApplyCard(const char* card, Timgbuffer& buffer, HeaderFacts& facts)
{
    if (IsEndCard(std::string_view(card, kCardLength)))
        return CardOutcome::End;
    if (KeywordIs(card, "BITPIX  ")) {
        const std::int32_t bitpix = ParseIntegerField(CardNumericField(card)).value;
        switch (bitpix) {
            case 8:
                facts.bytesPerPixel = 1;
                break;
            case 16:
                facts.bytesPerPixel = 2;
                break;
            case 32:
                facts.bytesPerPixel = 4;
                break;
            default:
                buffer.LastLoadError = UnsupportedBitpix(bitpix);
                return CardOutcome::Refused;
        }
    } else if (KeywordIs(card, "NAXIS   ")) {
        if (const IntegerField axes = ParseIntegerField(CardNumericField(card)); axes.clean)
            facts.naxis = axes.value;
    } else if (KeywordIs(card, "NAXIS1  ")) {
        if (!TakeAxisLength(card, "NAXIS1", facts.width, facts.hasWidth, buffer))
            return CardOutcome::Refused;
    } else if (KeywordIs(card, "NAXIS2  ")) {
        if (!TakeAxisLength(card, "NAXIS2", facts.height, facts.hasHeight, buffer))
            return CardOutcome::Refused;
    } else if (KeywordIs(card, "BLANK   ")) {
        if (const IntegerField blank = ParseIntegerField(CardNumericField(card)); blank.clean)
            facts.blank = blank.value;
    } else if (KeywordIs(card, "BZERO   ")) {
        buffer.BZero = ParseRealField(CardNumericField(card));
    } else if (KeywordIs(card, "BSCALE  ")) {
        buffer.BScale = ParseRealField(CardNumericField(card));
    } else {
        ApplyObservationCard(card, facts.observation);
    }
    return CardOutcome::Next;
}

// Reads header blocks one at a time and applies their cards until the END card, keeping
// CardIndex and DataOffset at how far the header has been read.
struct HeaderScan {
    BlockFile& file;
    Timgbuffer& buffer;
    HeaderFacts& facts;
    bool endSeen = false;

    // Block number block into cards; false (with the reason) on a short block, a first card
    // other than SIMPLE, or an unsupported BITPIX.
    bool ReadAndExamine(std::int64_t block, char* cards)
    {
        const std::int64_t offset = block * kFitsBlockSize;
        const std::int32_t got = offset + kFitsBlockSize - 1 > kLastReachableByte
                ? 0
                : ReadBlockAt(kFitsBlockSize, cards, static_cast<std::int32_t>(offset), file);
        if (got < kFitsBlockSize) {
            // A short file that does not even begin with SIMPLE is no FITS file cut short.
            const bool fitsStart = block > 0 || (got >= 6 && std::memcmp(cards, "SIMPLE", 6) == 0);
            buffer.LastLoadError = got < 0 ? "Lesefehler im Header"
                    : fitsStart            ? "Der Header endet vor der END-Karte"
                                           : "Keine FITS-Datei: die erste Karte ist nicht SIMPLE";
            return false;
        }
        for (int j = 0; j < kCardsPerBlock && !endSeen; ++j) {
            buffer.CardIndex = static_cast<std::int32_t>(block * kCardsPerBlock + j + 1);
            const char* card = cards + j * kCardLength;
            if (buffer.CardIndex == 1 && !KeywordIs(card, "SIMPLE  ")) {
                buffer.LastLoadError = kNotSimpleReason;
                return false;
            }
            const CardOutcome outcome = ApplyCard(card, buffer, facts);
            if (outcome == CardOutcome::Refused)
                return false;
            endSeen = outcome == CardOutcome::End;
        }
        buffer.DataOffset = static_cast<std::int32_t>(offset + kFitsBlockSize);
        return true;
    }
};

// The blocks after the card area, up to the END block, into the buffer's store of extra
// cards.
bool KeepLaterBlocks(BlockFile& file, Timgbuffer& buffer, std::int64_t blocks)
{
    const std::int64_t bytes = blocks * kFitsBlockSize;
    buffer.ExtraHeaderCards.resize(static_cast<std::size_t>(bytes));
    if (ReadBlockAt(static_cast<std::int32_t>(bytes), buffer.ExtraHeaderCards.data(), kHeaderSize, file)
        < bytes) {
        buffer.ExtraHeaderCards.clear();
        buffer.LastLoadError = "Die Datei hat sich beim Lesen des Headers geändert";
        return false;
    }
    return true;
}

// What the header as a whole says once END is found: BITPIX is required, and NAXIS = 0 or
// a missing NAXIS1 or NAXIS2 leaves no pixels.
bool CompleteFacts(Timgbuffer& buffer, HeaderFacts& facts)
{
    if (facts.bytesPerPixel == 0) {
        buffer.LastLoadError = "BITPIX fehlt";
        return false;
    }
    if (facts.naxis == 0 || !facts.hasWidth || !facts.hasHeight)
        facts.width = facts.height = 0;
    return true;
}

}  // namespace

bool ReadFitsHeader(BlockFile& file, Timgbuffer& buffer, HeaderFacts& facts)
{
    buffer.DataOffset = 0;
    buffer.BZero = 0.0;
    buffer.BScale = 1.0;
    buffer.ExtraHeaderCards.clear();
    HeaderScan scan {file, buffer, facts};
    for (int block = 0; block < kAreaBlocks && !scan.endSeen; ++block)
        if (!scan.ReadAndExamine(block, buffer.Header.data() + block * kFitsBlockSize))
            return false;
    if (scan.endSeen)
        return CompleteFacts(buffer, facts);
    // A longer header: its later blocks are examined in a scratch block first and kept only
    // once END has been found, so a file of endless header blocks costs reading time but
    // never more memory than one block.
    std::array<char, kFitsBlockSize> scratch;
    std::int64_t block = kAreaBlocks;
    for (; !scan.endSeen; ++block)
        if (!scan.ReadAndExamine(block, scratch.data()))
            return false;
    return KeepLaterBlocks(file, buffer, block - kAreaBlocks) && CompleteFacts(buffer, facts);
}
