// The text chunks of a rendered picture: names in Latin-1 and the header as listed.
#include <gtest/gtest.h>

#include <cstring>

#include "core/headerrows.h"
#include "core/imagefile.h"
#include "tools/pngtexts.h"

namespace {
// Folder of test data files, fixed at build time through VELMORA_TEST_DATA_DIR.
const std::string kData = VELMORA_TEST_DATA_DIR;

TEST(Latin1Name, TakesUtf8WhereItIsAndLatin1ElsewhereWithoutControls)
{
    struct Case {
        std::string name;
        std::string latin1;
    };
    // Valid UTF-8 becomes its Latin-1 bytes and bytes that are not UTF-8 pass as Latin-1. Each
    // character that has no Latin-1 byte, or that is a control (tab, DEL, the C1 control U+0085),
    // becomes one '?'.
    for (const Case& c : {Case {"plain/a.fits", "plain/a.fits"},
                          Case {"M\xC3\xBC"
                                "ller.fits",
                                "M\xFCller.fits"},
                          Case {"M\xFCller.fits", "M\xFCller.fits"},      // already Latin-1
                          Case {"\xE2\x82\xAC.fits", "?.fits"},           // the euro sign has no Latin-1 byte
                          Case {"a\tb\x7F\xC2\x85.fits", "a?b??.fits"}})  // controls, DEL and C1 controls
        EXPECT_EQ(Latin1Name(c.name), c.latin1);
}

// Builds a card area of spaces and copies each string into its own slot at i × kCardLength;
// shorter strings stay space-padded, so an empty string makes a blank card.
HeaderCardArea Cards(const std::vector<std::string>& cards)
{
    HeaderCardArea area;
    area.fill(' ');
    for (std::size_t i = 0; i < cards.size(); ++i)
        std::memcpy(area.data() + i * kCardLength, cards[i].data(), cards[i].size());
    return area;
}

TEST(HeaderCardText, TheListedCardsAsTheyReadUpToEnd)
{
    // The expected text keeps the cards up to and including END and drops the all-blank card and
    // the blank-keyword card. It trims trailing padding and turns each control or non-ASCII byte
    // into '?'.
    const HeaderCardArea area = Cards({"SIMPLE  =                    T / standard", "", "COMMENT   a comment",
                                       "        blank keyword, not listed", "OBJECT  = 'M 31    '  / a/b",
                                       std::string("BAD     = '\x01\x80'"), "END", "AFTER   = 1"});
    EXPECT_EQ(HeaderCardText(std::string_view(area.data(), area.size())),
              "SIMPLE  =                    T / standard\n"
              "COMMENT   a comment\n"
              "OBJECT  = 'M 31    '  / a/b\n"
              "BAD     = '?"
              "?'\n"
              "END");
}

TEST(HeaderCardText, ListsTheCardsTheHeaderWindowLists)
{
    for (const char* file :
         {"fits/header36.fits", "fits/header144.fits", "fits/long424.fits", "fits/real/sip-wcs.fits"}) {
        SCOPED_TRACE(file);
        Timgbuffer image;
        ASSERT_TRUE(LoadImageFile(image, kData + "/" + file).ok);
        const std::string cards = image.HeaderCards();
        const std::vector<HeaderRow> rows = HeaderRows(cards);
        const std::string text = HeaderCardText(cards);
        // at walks the text line by line; each listed row must begin the next line with its
        // keyword, trailing spaces removed.
        std::size_t at = 0;
        for (const HeaderRow& row : rows) {
            ASSERT_LT(at, text.size() + 1);
            const std::string keyword(row.keyword.substr(0, row.keyword.find_last_not_of(' ') + 1));
            EXPECT_EQ(text.substr(at, keyword.size()), keyword);
            const std::size_t end = text.find('\n', at);
            // A missing newline means the last line was consumed, marked by size + 1, so ending
            // exactly there shows that lines and rows match one for one.
            at = end == std::string::npos ? text.size() + 1 : end + 1;
        }
        EXPECT_EQ(at, text.size() + 1) << "one line per listed row";
    }
}

TEST(RenderTexts, SourceLevelsAndTheHeaderOnlyWhenThereIsOne)
{
    const HeaderCardArea area = Cards({"SIMPLE  =                    T", "END"});
    const std::string cards(area.begin(), area.end());
    // The header is passed as two pieces split after the first 80-byte card; the FITS-Header text
    // joins them into one listing.
    const std::string_view parts[]
            = {std::string_view(cards).substr(0, 80), std::string_view(cards).substr(80)};
    const std::vector<PngText> fits = RenderTexts("in/a.fits", "-7 1200", parts);
    ASSERT_EQ(fits.size(), 3u);
    EXPECT_EQ(fits[0].keyword, "Source");
    EXPECT_EQ(fits[0].text, "in/a.fits");
    EXPECT_EQ(fits[1].keyword, "Velmora-Levels");
    EXPECT_EQ(fits[1].text, "-7 1200");
    EXPECT_EQ(fits[2].keyword, "FITS-Header");
    EXPECT_EQ(fits[2].text, "SIMPLE  =                    T\nEND");
    for (const PngText& text : fits)
        EXPECT_TRUE(IsValidPngText(text)) << text.keyword;
    // With no header pieces only the Source and levels chunks are made.
    EXPECT_EQ(RenderTexts("b.bmp", "0 255", {}).size(), 2u);
}
}  // namespace

namespace {
TEST(HeaderCardText, CutAtTheLastWholeLineThatFitsWithAClosingLine)
{
    const HeaderCardArea area
            = Cards({"SIMPLE  =                    T", "OBJECT  = 'M 31'", "COMMENT   x", "END"});
    const std::string_view cards(area.data(), area.size());
    const std::string whole = HeaderCardText(cards);
    struct Case {
        std::size_t most;
        std::string text;
    };
    // whole is 30+1+16+1+11+1+3 = 63 bytes. At 62, "\nEND" no longer fits and one card is reported
    // cut. At 47, only the first two lines fit. At 29, not even the 30-byte first line fits, so
    // all four cards are cut. The closing line and the newline before it are not counted against
    // the limit.
    const Case cases[] = {
            {whole.size(), whole},  // exactly fits: not cut
            {whole.size() - 1,
             "SIMPLE  =                    T\nOBJECT  = 'M 31'\nCOMMENT   x\n" + HeaderCutLine(1)},
            {30 + 1 + 16, "SIMPLE  =                    T\nOBJECT  = 'M 31'\n" + HeaderCutLine(2)},
            {29, HeaderCutLine(4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderCardText(cards, c.most), c.text) << c.most;
    EXPECT_EQ(HeaderCutLine(2), "COMMENT velmora-render: header cut here, 2 more cards not shown");
}
}  // namespace
