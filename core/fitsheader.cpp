#include "core/fitsheader.h"

#include "core/headercard.h"
#include "support/astro1.h"

namespace {

constexpr int kHeaderBlocks = kCardCount / kCardsPerBlock;

enum class CardOutcome { Next, End, Refused };

CardOutcome ApplyCard(const char* card, Timgbuffer& buffer, HeaderFacts& facts)
{
    if (KeywordIs(card, "END     "))
        return CardOutcome::End;
    if (KeywordIs(card, "BITPIX  ")) {
        switch (ParseIntegerField(CardNumericField(card)).value) {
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
                return CardOutcome::Refused;
        }
    } else if (KeywordIs(card, "NAXIS1  ")) {
        if (const IntegerField axis = ParseIntegerField(CardNumericField(card)); axis.clean)
            facts.width = axis.value;
    } else if (KeywordIs(card, "NAXIS2  ")) {
        if (const IntegerField axis = ParseIntegerField(CardNumericField(card)); axis.clean)
            facts.height = axis.value;
    } else if (KeywordIs(card, "BZERO   ")) {
        buffer.BZero = ParseRealField(CardNumericField(card));
    } else if (KeywordIs(card, "BSCALE  ")) {
        buffer.BScale = ParseRealField(CardNumericField(card));
    } else if (KeywordIs(card, "DATE-OBS")) {
        ParseDateText(CardTextValue(card), facts.year, facts.month, facts.day);
    } else if (KeywordIs(card, "UT-START") || KeywordIs(card, "TIME-OBS")) {
        ParseTimeText(CardTextValue(card), facts.hour, facts.minute, facts.second);
    }
    return CardOutcome::Next;
}

}  // namespace

bool ReadFitsHeader(BlockFile& file, Timgbuffer& buffer, HeaderFacts& facts)
{
    buffer.DataOffset = 0;
    buffer.BZero = 0.0;
    buffer.BScale = 1.0;
    bool endSeen = false;
    for (int block = 0; block < kHeaderBlocks && !endSeen; ++block) {
        char* cards = buffer.Header.data() + block * kFitsBlockSize;
        if (ReadBlockAt(kFitsBlockSize, cards, block * kFitsBlockSize, file) < kFitsBlockSize)
            return false;
        for (int j = 0; j < kCardsPerBlock && !endSeen; ++j) {
            buffer.CardIndex = block * kCardsPerBlock + j + 1;
            const char* card = cards + j * kCardLength;
            if (buffer.CardIndex == 1 && !KeywordIs(card, "SIMPLE  "))
                return false;
            const CardOutcome outcome = ApplyCard(card, buffer, facts);
            if (outcome == CardOutcome::Refused)
                return false;
            endSeen = outcome == CardOutcome::End;
        }
        buffer.DataOffset = (block + 1) * kFitsBlockSize;
    }
    return true;
}
