// The default header card area, SetHeaderCard's replace / insert / start-afresh rules, the
// cards up to END, and the card grammar's string, value and keyword rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/headercard.h"
#include "core/imgbuffer.h"
#include "tests/common/fitsfiles.h"

namespace {

// Cards are numbered from 1, as in the PutCard calls: card n is the kCardLength bytes starting (n
// − 1) card lengths into the area, so card 1 starts at byte 0. Nothing checks n against
// kCardCount.
std::string CardText(const HeaderCardArea& area, int card)
{
    return std::string(area.data() + (card - 1) * kCardLength, kCardLength);
}

// Slots past END in a zero-initialised area keep their NUL bytes rather than spaces, so they are
// compared against kCardLength NUL bytes.
const std::string kZeroCard(kCardLength, '\0');

TEST(DefaultHeader, ByteForByte)
{
    const Timgbuffer buffer;
    std::string expected = Card("SIMPLE  = T") + Card("BITPIX  = 16") + Card("NAXIS   = 2")
            + Card("BSCALE  = 1") + Card("BZERO   = 0") + Card("END");
    // Resizing pads with NUL up to kHeaderSize, so the comparison also proves that every byte
    // after the END card is zero, not just that the six cards match.
    expected.resize(kHeaderSize, '\0');
    EXPECT_EQ(std::string(buffer.Header.begin(), buffer.Header.end()), expected);
}

TEST(DefaultHeader, FieldsOfANewBuffer)
{
    const Timgbuffer buffer;
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.CardIndex, 0);
    EXPECT_EQ(buffer.ObsJD, 0.0);
    EXPECT_EQ(buffer.ObsText, "");
    EXPECT_EQ(buffer.Width, 0);
    EXPECT_EQ(buffer.Height, 0);
    EXPECT_EQ(buffer.BytesPerPixel, 0);
    // MaxValue and MinValue start at -1, not 0, in a fresh buffer.
    EXPECT_EQ(buffer.MaxValue, -1);
    EXPECT_EQ(buffer.MinValue, -1);
    EXPECT_EQ(buffer.BZero, 0.0);
    EXPECT_EQ(buffer.BScale, 1.0);
    EXPECT_TRUE(buffer.IsUnsigned);
    EXPECT_EQ(buffer.DataOffset, 0);
    EXPECT_EQ(buffer.FileName, "");
}

TEST(SetHeaderCard, ReplacingRewritesOnlyThatCardAndDropsItsComment)
{
    Timgbuffer buffer;
    PutCard(buffer.Header, 3, "NAXIS   =                    2 / number of axes");
    // The whole area is copied before the change, so the loop below can check every card but the
    // third byte for byte.
    const HeaderCardArea before = buffer.Header;
    EXPECT_TRUE(SetHeaderCard(buffer.Header, "NAXIS", "3"));
    // The result equals Card("NAXIS   = 3") exactly, so the old "/ number of axes" comment is not
    // carried over.
    EXPECT_EQ(CardText(buffer.Header, 3), Card("NAXIS   = 3"));
    for (int card = 1; card <= kCardCount; ++card) {
        if (card != 3) {
            EXPECT_EQ(CardText(buffer.Header, card), CardText(before, card)) << card;
        }
    }
}

TEST(SetHeaderCard, ReplacingKeepsTheCardsOwnKeywordColumns)
{
    HeaderCardArea area {};
    PutCard(area, 1, "DATE-OBS= '2003-10-05'");
    PutCard(area, 2, "END");
    SetHeaderCard(area, "DATE-OBS", "'2004-01-01'");
    EXPECT_EQ(CardText(area, 1), Card("DATE-OBS= '2004-01-01'"));
    EXPECT_EQ(CardText(area, 2), Card("END"));
}

TEST(SetHeaderCard, InsertingPutsTheCardBeforeEnd)
{
    Timgbuffer buffer;
    EXPECT_TRUE(SetHeaderCard(buffer.Header, "OBJECT", "'M31'"));
    // The default header ends at card 6. The new card takes END's slot and END moves to card 7,
    // while card 8 stays zero, so only END shifts.
    EXPECT_EQ(CardText(buffer.Header, 5), Card("BZERO   = 0"));
    EXPECT_EQ(CardText(buffer.Header, 6), Card("OBJECT  = 'M31'"));
    EXPECT_EQ(CardText(buffer.Header, 7), Card("END"));
    EXPECT_EQ(CardText(buffer.Header, 8), kZeroCard);
}

TEST(SetHeaderCard, InsertingOverwritesTheCardAfterEnd)
{
    HeaderCardArea area {};
    PutCard(area, 1, "SIMPLE  = T");
    PutCard(area, 2, "END     this END card has text after it");
    PutCard(area, 3, "HISTORY after the end");
    PutCard(area, 4, "HISTORY further");
    SetHeaderCard(area, "HISTORY", "x");  // stands only after END: never found
    // The search stops at END, so the HISTORY cards after it are never matched. The new card takes
    // card 2, and END moves to card 3 with its trailing text kept, overwriting the HISTORY card
    // there. Card 4 is left as it was.
    EXPECT_EQ(CardText(area, 2), Card("HISTORY = x"));
    EXPECT_EQ(CardText(area, 3), Card("END     this END card has text after it"));
    EXPECT_EQ(CardText(area, 4), Card("HISTORY further"));
}

TEST(SetHeaderCard, StartsAfreshWithoutEndOrKeyword)
{
    HeaderCardArea area;
    area.fill('A');
    // With neither END nor the keyword anywhere in the area, the card goes to card 1 and END to
    // card 2. Every other card keeps its 'A' bytes, and the call still returns true.
    EXPECT_TRUE(SetHeaderCard(area, "SIMPLE", "T"));
    EXPECT_EQ(CardText(area, 1), Card("SIMPLE  = T"));
    EXPECT_EQ(CardText(area, 2), Card("END"));
    for (int card = 3; card <= kCardCount; ++card)
        EXPECT_EQ(CardText(area, card), std::string(80, 'A')) << card;
}

TEST(SetHeaderCard, AllZeroAreaGetsItsFirstCard)
{
    HeaderCardArea area {};
    SetHeaderCard(area, "BITPIX", "8");
    EXPECT_EQ(CardText(area, 1), Card("BITPIX  = 8"));
    EXPECT_EQ(CardText(area, 2), Card("END"));
    // An all-zero area has no END either, so the same start-afresh rule applies and card 3 keeps
    // its NUL bytes.
    EXPECT_EQ(CardText(area, 3), kZeroCard);
}

// Card 144 is where the scan stops: an END there cannot move down, a keyword there is found.
TEST(SetHeaderCard, TheLastCard)
{
    HeaderCardArea withEnd;
    withEnd.fill('B');
    PutCard(withEnd, kCardCount, "END");
    // END sits on the last card and cannot move down, so the card goes to card 1 with a new END on
    // card 2. The END on card 144 stays where it was.
    SetHeaderCard(withEnd, "NAXIS", "2");
    EXPECT_EQ(CardText(withEnd, 1), Card("NAXIS   = 2"));
    EXPECT_EQ(CardText(withEnd, 2), Card("END"));
    EXPECT_EQ(CardText(withEnd, kCardCount), Card("END"));

    HeaderCardArea withKeyword;
    withKeyword.fill('B');
    PutCard(withKeyword, kCardCount, "NAXIS   = 5 / old");
    // The keyword on card 144 is matched and replaced there, dropping its "/ old" comment, and
    // card 1 is not touched.
    SetHeaderCard(withKeyword, "NAXIS", "2");
    EXPECT_EQ(CardText(withKeyword, kCardCount), Card("NAXIS   = 2"));
    EXPECT_EQ(CardText(withKeyword, 1), std::string(80, 'B'));
}

TEST(SetHeaderCard, KeywordComparisonIsExactAndCaseSensitive)
{
    Timgbuffer buffer;
    SetHeaderCard(buffer.Header, "bitpix", "8");  // not BITPIX: inserted as a new card
    EXPECT_EQ(CardText(buffer.Header, 2), Card("BITPIX  = 16"));
    // The inserted card keeps the keyword's lower case exactly as passed in.
    EXPECT_EQ(CardText(buffer.Header, 6), Card("bitpix  = 8"));
}

TEST(SetHeaderCard, LongKeywordIsNeverFoundAndWrittenCutToEight)
{
    Timgbuffer buffer;
    SetHeaderCard(buffer.Header, "BITPIXEL", "1");
    SetHeaderCard(buffer.Header, "BITPIXELS", "2");  // its first 8 characters equal BITPIXEL
    // An 8-character keyword leaves no padding, so "=" follows it directly. The 9-character one
    // never matches card 6 and is inserted as a second card whose keyword also reads BITPIXEL.
    EXPECT_EQ(CardText(buffer.Header, 6), Card("BITPIXEL= 1"));
    EXPECT_EQ(CardText(buffer.Header, 7), Card("BITPIXEL= 2"));
    EXPECT_EQ(CardText(buffer.Header, 8), Card("END"));
}

TEST(SetHeaderCard, ValueNeverLeavesItsCard)
{
    Timgbuffer buffer;
    SetHeaderCard(buffer.Header, "COMMENT", std::string(100, 'x'));
    // "COMMENT = " takes 10 columns, so the 100-character value is cut to the 70 that reach the
    // card's 80th column. END still lands on card 7 rather than being overrun.
    EXPECT_EQ(CardText(buffer.Header, 6), "COMMENT = " + std::string(70, 'x'));
    EXPECT_EQ(CardText(buffer.Header, 7), Card("END"));
}

TEST(HeaderCards, UpToTheFirstEndCardOrAll)
{
    Timgbuffer buffer;
    HeaderCardArea& area = buffer.Header;
    // The default header has END on card 6, and the END card itself is included, giving 6 card
    // lengths.
    EXPECT_EQ(buffer.HeaderCards(), std::string(area.data(), 6 * kCardLength));
    PutCard(area, 3, "ENDX");       // not the END keyword
    PutCard(area, 4, "END     X");  // columns after the keyword do not matter
    EXPECT_EQ(buffer.HeaderCards(), std::string(area.data(), 4 * kCardLength));
    // With no END card the whole area is returned. An END on the very last card gives the same
    // length.
    area.fill(' ');
    EXPECT_EQ(buffer.HeaderCards().size(), area.size());
    PutCard(area, kCardCount, "END");
    EXPECT_EQ(buffer.HeaderCards().size(), area.size());
    // Cards beyond the area follow it, up to their END.
    buffer.ExtraHeaderCards = Card("HISTORY more") + Card("END") + Card("AFTER");
    // Card 144 no longer holds END, so the area alone has no END and the extra cards follow it.
    // The extras stop at their own END, which drops "AFTER".
    PutCard(area, kCardCount, "HISTORY last of the area");
    EXPECT_EQ(buffer.HeaderCards(),
              std::string(area.begin(), area.end()) + Card("HISTORY more") + Card("END"));
}

}  // namespace

// Only a field of nothing but a sign and digits can be out of range; the value is still
// the longest prefix that fits.
TEST(ParseIntegerField, TellsAnIntegerBeyondThirtyTwoBits)
{
    struct Case {
        const char* field;
        std::int32_t value;
        bool clean;
        bool outOfRange;
    };
    // Worked: "2147483648" overflows at its tenth digit, so the value keeps the first nine digits,
    // 214748364. "99999999999X" also stops at 999999999 but is not out of range because of the
    // trailing X. "" gives 0 and is not clean.
    const Case cases[] = {
            {"2147483647", 2147483647, true, false},
            {"-2147483648", -2147483647 - 1, true, false},
            {"2147483648", 214748364, false, true},
            {"8589934594", 858993459, false, true},
            {"-99999999999", -999999999, false, true},
            {"+4294967296", 429496729, false, true},
            {"99999999999X", 999999999, false, false},
            {"2.5", 2, false, false},
            {"", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const IntegerField field = ParseIntegerField(c.field);
        EXPECT_EQ(field.value, c.value);
        EXPECT_EQ(field.clean, c.clean);
        EXPECT_EQ(field.outOfRange, c.outOfRange);
    }
}

// The viewer's string rule (the first quote and the next one) and the standard's (a doubled
// quote stands for one), read on the same cards: where they part, each keeps its answer.
TEST(CardGrammar, TheViewersAndTheStandardsStringRules)
{
    struct Case {
        const char* name;
        std::string card;
        std::string textValue;  // CardTextValue
        std::size_t commentColumn;
        // ClosingQuote gives npos when the value opens a quote that never closes, and nullopt when
        // the card has no value indicator at all.
        std::optional<std::size_t> closingQuote;
        bool stringValue;
    };
    // Worked on the first card: the opening quote is at index 10, the closing one at 19 and the
    // '/' at 21, so CommentColumn gives 22, the index just past the slash. With no '/' on the
    // card, as in the last case, it gives 80.
    const std::size_t npos = std::string_view::npos;
    const Case cases[] = {
            {"plain string and comment", Card("OBJECT  = 'M31     ' / target"), "M31     ", 22, 19, true},
            {"doubled quote: the viewer stops at it, the standard reads on",
             Card("OBJECT  = 'O''Hara / x' / c"), "O", 20, 22, true},
            {"a quote in the keyword moves only the window's comment search", Card("O'HARA  = 'x/y' / c"),
             "x/y", 13, 14, true},
            {"unclosed string", Card("KEY     = 'open / rest"), "open / rest" + std::string(58, ' '), 17,
             npos, false},
            {"no value indicator", Card("KEY       'x' / c"), "x", 15, std::nullopt, false},
            {"something after the string", Card("KEY     = 'x' y"), "x", 80, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardTextValue(c.card.c_str()), c.textValue);
        EXPECT_EQ(CommentColumn(c.card), c.commentColumn);
        EXPECT_EQ(ClosingQuote(c.card), c.closingQuote);
        EXPECT_EQ(HasStringValue(c.card), c.stringValue);
    }
}

TEST(CardGrammar, ValuesAsTheStandardWritesThem)
{
    struct Case {
        std::string card;
        bool real;
        bool undefined;
    };
    // A D exponent, a leading dot and a plain integer all count as real. An exponent letter
    // without digits, trailing text or a lone dot do not. Only "=" with nothing after it is
    // undefined, and a card without "= " is neither.
    const Case cases[] = {
            {Card("CRVAL1  =   1.5D+3 / x"), true, false},
            {Card("CRVAL1  = -.5E-2"), true, false},
            {Card("CRVAL1  = 7"), true, false},
            {Card("CRVAL1  = 1.5E"), false, false},
            {Card("CRVAL1  = 1.5 x"), false, false},
            {Card("CRVAL1  = 'x'"), false, false},
            {Card("CRVAL1  = ."), false, false},
            {Card("CRVAL1  ="), false, true},
            {Card("CRVAL1    1.5"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasRealValue(c.card), c.real) << c.card;
        EXPECT_EQ(HasUndefinedValue(c.card), c.undefined) << c.card;
    }
}

// The readers stop at the END keyword only; the header window stops at any keyword that
// begins with END (IsEndCard beside headerrows' EndsListing).
TEST(CardGrammar, EndAndCommentaryKeywords)
{
    EXPECT_TRUE(IsEndCard(Card("END")));
    EXPECT_FALSE(IsEndCard(Card("ENDTIME = 1")));
    EXPECT_FALSE(IsEndCard(Card("end")));
    // A blank keyword counts as commentary even with "= 5" after it, while COMMENTS, END and
    // HIERARCH do not.
    for (const char* commentary : {"COMMENT x = 1", "HISTORY", "          = 5"})
        EXPECT_TRUE(IsCommentaryCard(Card(commentary))) << commentary;
    for (const char* other : {"COMMENTS= 1", "END", "HIERARCH A = 1"})
        EXPECT_FALSE(IsCommentaryCard(Card(other))) << other;
}
