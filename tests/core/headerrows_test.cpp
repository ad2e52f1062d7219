// How the header window splits each card into keyword, value and comment columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/headerrows.h"
#include "tests/common/fitsfiles.h"

namespace {

// Columns count from 1, as on a card. A valueLast below 11 means the value is expected empty. A
// written comment runs from commentFirst through column 80, while a value with no comment stops at
// column 79.
struct SplitCase {
    const char* name;
    std::string card;
    int valueLast;     // value = columns 11 to valueLast
    int commentFirst;  // comment = columns commentFirst to 80; 0 when not written
};

TEST(HeaderRows, SplitsCardsIntoColumns)
{
    // In the first case, "SIMPLE  =" is nine characters and twenty blanks follow, so T lands in
    // column 30 and the slash in 32. The value is then columns 11 to 31, and the comment starts
    // just after the slash. The quote cases show that a slash between a pair of quotes is ignored,
    // a lone quote after a slash hides that slash, and a lone quote before a slash does not.
    const SplitCase cases[] = {
            {"logical value in column 30, slash in 32",
             Card("SIMPLE  =" + std::string(20, ' ') + "T / file does conform to FITS standard"), 31, 33},
            {"string padded to eight characters, no comment", Card("OBJECT  = 'M31     '"), 79, 0},
            {"slash inside the quotes, comment after them",
             Card("FILENAME= 'data/m31.fit' / the source file"), 25, 27},
            {"END card", Card("END"), 79, 0},
            {"comment card without =, slash in its text", Card("COMMENT this text has a / inside"), 24, 26},
            {"comment card without slash", Card("HISTORY made by hand"), 79, 0},
            {"slash before column 11", Card("A/B     = 5"), 10, 3},
            {"slash in column 80 counts as none", std::string(79, 'K') + "/", 79, 0},
            {"one quote only, slash before it", Card("KEY     = 5 / it's"), 79, 0},
            {"one quote only, slash after it", Card("KEY     = 'open / rest"), 16, 18},
            {"slash right at column 11", Card("KEY     = /x"), 10, 12},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every card must fill exactly 80 columns, since the expected parts are cut from it by
        // column.
        ASSERT_EQ(c.card.size(), 80u);
        HeaderCardArea area {};
        std::copy(c.card.begin(), c.card.end(), area.begin());
        // END in card 2 closes the listing, so row 0 is the case card and nothing past card 2 is
        // read.
        PutCard(area, 2, "END");
        const std::vector<HeaderRow> rows = HeaderRows(area);
        ASSERT_GE(rows.size(), 1u);
        const HeaderRow& row = rows[0];
        EXPECT_EQ(row.keyword, c.card.substr(0, 8));
        EXPECT_EQ(row.value, c.valueLast >= 11 ? CardColumns(c.card, 11, c.valueLast) : "");
        EXPECT_EQ(row.hasComment, c.commentFirst != 0);
        EXPECT_EQ(row.comment, c.commentFirst != 0 ? CardColumns(c.card, c.commentFirst, 80) : "");
    }
}

TEST(HeaderRows, BlankKeywordsAreSkippedAndEndIsListedLast)
{
    HeaderCardArea area {};
    PutCard(area, 1, "SIMPLE  = T");
    // Card 2 is blank, and card 3 has an all-blank keyword even though it carries a value. Both
    // are skipped, and NAXIS after END is never reached, which gives three rows.
    PutCard(area, 2, "");
    PutCard(area, 3, "        = 'no keyword'");
    PutCard(area, 4, "BITPIX  = 16");
    PutCard(area, 5, "END");
    PutCard(area, 6, "NAXIS   = 2");
    const std::vector<HeaderRow> rows = HeaderRows(area);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].keyword, "SIMPLE  ");
    EXPECT_EQ(rows[1].keyword, "BITPIX  ");
    EXPECT_EQ(rows[2].keyword, "END     ");
}

TEST(HeaderRows, KeywordBeginningWithEndEndsTheListingAfterItself)
{
    HeaderCardArea area {};
    PutCard(area, 1, "SIMPLE  = T");
    // A keyword that only begins with END still stops the listing. It is listed itself with a
    // normal value, so BITPIX in card 3 is not reached.
    PutCard(area, 2, "ENDTIME = '21:07'");
    PutCard(area, 3, "BITPIX  = 16");
    const std::vector<HeaderRow> rows = HeaderRows(area);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].keyword, "ENDTIME ");
    EXPECT_EQ(rows[1].value, CardColumns(Card("ENDTIME = '21:07'"), 11, 79));
}

TEST(HeaderRows, WithoutEndEveryNonBlankCardIsListed)
{
    HeaderCardArea area;
    // Every card is written, so the area's initial bytes play no part. Keywords are padded to
    // eight columns: card 7, for example, gives "KEY7    = 1". Every third card is blank, so 144
    // cards minus 48 blanks leave 96 rows, and the last one is card 143.
    for (int card = 1; card <= kCardCount; ++card)
        PutCard(area, card,
                card % 3 == 0 ? ""
                              : "KEY" + std::to_string(card)
                                + std::string(5 - std::to_string(card).size(), ' ') + "= 1");
    const std::vector<HeaderRow> rows = HeaderRows(area);
    EXPECT_EQ(rows.size(), 96u);
    EXPECT_EQ(rows.back().keyword, "KEY143  ");
}

TEST(HeaderRows, FullBlockEndingInEndGivesThirtySixRows)
{
    HeaderCardArea area {};
    for (int card = 1; card < 36; ++card)
        PutCard(area, card, "HISTORY " + std::to_string(card));
    // END as card 36 ends the listing at the edge of the first 36-card block, so card 37 is left
    // out.
    PutCard(area, 36, "END");
    PutCard(area, 37, "AFTER   = 1");
    EXPECT_EQ(HeaderRows(area).size(), 36u);
}

// Zero bytes are not blanks: a card of zero bytes is listed like any other.
TEST(HeaderRows, ZeroByteCardsAreListed)
{
    HeaderCardArea area {};
    PutCard(area, 1, "SIMPLE  = T");
    const std::vector<HeaderRow> rows = HeaderRows(area);
    // No END is written, so every card of the zeroed area is listed, 144 in all. Value columns 11
    // to 79 give the 69 zero bytes.
    ASSERT_EQ(rows.size(), 144u);
    EXPECT_EQ(rows[1].keyword, std::string(8, '\0'));
    EXPECT_EQ(rows[1].value, std::string(69, '\0'));
    EXPECT_FALSE(rows[1].hasComment);
}

TEST(HeaderRows, DefaultHeaderOfANewBuffer)
{
    const Timgbuffer buffer;
    // A default-constructed buffer already carries a six-card header from SIMPLE to END, with T in
    // column 11 and blanks through column 79.
    const std::vector<HeaderRow> rows = HeaderRows(buffer.Header);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].keyword, "SIMPLE  ");
    EXPECT_EQ(rows[0].value, "T" + std::string(68, ' '));
    EXPECT_EQ(rows[5].keyword, "END     ");
}

}  // namespace
