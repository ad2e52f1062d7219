// The header window: its grid at start, and the rows it lists for header cards.
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <optional>

#include "tests/common/fitsfiles.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/fitsinfo.h"
#include "ui/headertable.h"

namespace {
// Reads each byte as one Latin-1 character, so an expected string of card bytes compares character
// for character with what the grid shows.
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Every test reaches the table through Control under the name StringGrid1, so renaming that widget
// breaks all of them at once.
QTableView* Grid(const TFitsinfoform& form) { return Control<QTableView>(form, "StringGrid1"); }

// What the grid shows for one cell or one row grip, in the given role.
QVariant CellData(const TFitsinfoform& form, int row, int column, int role = Qt::DisplayRole)
{
    // Model rows start at the first card, while form.Cell counts the title row as row 0, so model
    // row r is Cell row r + 1.
    return Grid(form)->model()->index(row, column).data(role);
}
QVariant GripData(const TFitsinfoform& form, int row, int role = Qt::DisplayRole)
{
    // Vertical header data is the row grip at the left of each row; the tests read its text and
    // its tool tip.
    return Grid(form)->model()->headerData(row, Qt::Vertical, role);
}

TEST(HeaderWindow, StartsHiddenWithTitlesAndFourEmptyRows)
{
    TFitsinfoform form;
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(form.windowTitle(), "FITS Info");
    EXPECT_TRUE(form.isWindow());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.pos(), QPoint(302, 244));

    // RowCount includes the title row, so 5 means the title plus four empty data rows.
    ASSERT_EQ(form.RowCount(), 5);
    const QString titles[] = {"Keyword", "Parameter", "Kommentar"};
    const int widths[] = {76, 241, 252};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(form.Cell(column, 0), titles[column]);
        EXPECT_EQ(Grid(form)->columnWidth(column), widths[column]);
        for (int row = 1; row < 5; ++row)
            EXPECT_EQ(form.Cell(column, row), "") << column << "," << row;
    }
    // These are model rows, so 0 to 3 cover the four empty data rows; the column header below must
    // match their 24-pixel height.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Grid(form)->rowHeight(row), 24);
    EXPECT_EQ(Grid(form)->horizontalHeader()->height(), 24);
}

// The design size 588 x 435 is the window's outer size, frame and caption included.
TEST(HeaderWindow, DesignSizeIsTheOuterSizeOnceShown)
{
    TFitsinfoform form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The short wait lets pending window events run, so the frame size read next includes the
    // frame and caption.
    QTest::qWait(10);
    EXPECT_EQ(form.frameGeometry().size(), QSize(588, 435));
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(302, 244));
}

TEST(HeaderWindow, GridIsReadOnlyWithRangeSelectionAndMovableRowsAndColumns)
{
    TFitsinfoform form;
    QTableView& grid = *Grid(form);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ContiguousSelection);
    for (QHeaderView* header : {grid.horizontalHeader(), grid.verticalHeader()}) {
        EXPECT_TRUE(header->sectionsMovable());
        EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    }
    // The model needs at least one card row, or index(0, 0) below would be invalid and its flags
    // would say nothing.
    form.ShowHeader(CardArea({ValueCard("SIMPLE", "T"), "END"}));
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    // The row grip carries no numbers.
    EXPECT_EQ(GripData(form, 0).toString(), "");
}

TEST(HeaderWindow, ClosingOnlyHidesIt)
{
    TFitsinfoform form;
    form.show();
    // close() returning true while the form object lives on and can be shown again means closing
    // only hides it.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(form.isHidden());
    form.show();
    EXPECT_TRUE(form.isVisible());
}

// One expected row of the listing, given as the Latin-1 bytes of its keyword, value and comment
// columns.
struct ListedRow {
    std::string keyword;
    std::string value;
    std::optional<std::string> comment;  // nothing: the column is not written
};

// One parameterised case; name becomes the test's suffix through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct ListingCase {
    const char* name;
    std::vector<std::string> cards;
    std::vector<ListedRow> rows;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

const std::string kLogical = "SIMPLE  =                    T / file does conform to FITS standard";
const std::string kString = "OBJECT  = 'M31     '";
const std::string kSlashInString = "DATE-OBS= '2003/10/05'           / date of the observation";
const std::string kCommentCard = "COMMENT   taken with a red filter/clear night";
const std::string kHistory = "HISTORY   no slash here";

// A value without a slash fills 69 characters, which is why END lists 69 blanks. A slash splits
// value from comment and lands in neither. In kLogical the value is 19 blanks, then T, then a
// blank, and the comment starts at column 33. In DATE-OBS the slash inside the quotes is skipped
// and the one at column 34 splits. A blank card gives no row. ENDTIME stops the listing after its
// own row, so NAXIS and END never appear.
const ListingCase kListings[] = {
        {"LogicalValueSplitsAtItsSlash",
         {kLogical, "END"},
         {{"SIMPLE  ", std::string(19, ' ') + "T ", CardColumns(kLogical, 33, 80)},
          {"END     ", std::string(69, ' '), std::nullopt}}},
        {"StringWithoutCommentKeepsQuotesAndBlanks",
         {kString, "END"},
         {{"OBJECT  ", CardColumns(kString, 11, 79), std::nullopt},
          {"END     ", std::string(69, ' '), std::nullopt}}},
        {"SlashInsideQuotesDoesNotCount",
         {kSlashInString, "END"},
         {{"DATE-OBS", "'2003/10/05'           ", CardColumns(kSlashInString, 35, 80)},
          {"END     ", std::string(69, ' '), std::nullopt}}},
        {"CommentCardTextFromColumnElevenSplitAtSlash",
         {kCommentCard, kHistory, "END"},
         {{"COMMENT ", "taken with a red filter", CardColumns(kCommentCard, 35, 80)},
          {"HISTORY ", CardColumns(kHistory, 11, 79), std::nullopt},
          {"END     ", std::string(69, ' '), std::nullopt}}},
        {"BlankCardLeavesNoGap",
         {ValueCard("NAXIS", "2"), "", ValueCard("NAXIS1", "4"), "END"},
         {{"NAXIS   ", CardColumns(ValueCard("NAXIS", "2"), 11, 79), std::nullopt},
          {"NAXIS1  ", CardColumns(ValueCard("NAXIS1", "4"), 11, 79), std::nullopt},
          {"END     ", std::string(69, ' '), std::nullopt}}},
        {"KeywordBeginningWithEndEndsTheListingAfterItself",
         {ValueCard("BITPIX", "8"), "ENDTIME = 5", ValueCard("NAXIS", "2"), "END"},
         {{"BITPIX  ", CardColumns(ValueCard("BITPIX", "8"), 11, 79), std::nullopt},
          {"ENDTIME ", CardColumns("ENDTIME = 5", 11, 79), std::nullopt}}},
};

// The fixture is empty; everything a case needs comes from its ListingCase parameter.
class HeaderListing : public ::testing::TestWithParam<ListingCase> { };

TEST_P(HeaderListing, ListsOneRowPerCard)
{
    const ListingCase& listing = GetParam();
    TFitsinfoform form;
    // Clearing first shows that a listing written into emptied rows still sizes the grid to its
    // own cards.
    form.ClearRows();
    form.ShowHeader(CardArea(listing.cards));
    // The + 1 is the title row, which stays at row 0 above the listed cards.
    ASSERT_EQ(form.RowCount(), static_cast<int>(listing.rows.size()) + 1);
    for (std::size_t i = 0; i < listing.rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const ListedRow& expected = listing.rows[i];
        EXPECT_EQ(form.Cell(0, row), Latin1(expected.keyword)) << "row " << row;
        EXPECT_EQ(form.Cell(1, row), Latin1(expected.value)) << "row " << row;
        EXPECT_EQ(form.Cell(2, row), Latin1(expected.comment.value_or(""))) << "row " << row;
        // An unwritten comment column has no data at all (an invalid QVariant), which an empty
        // string would not show; row - 1 converts to model rows.
        EXPECT_EQ(CellData(form, row - 1, 2).isValid(), expected.comment.has_value()) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, HeaderListing, ::testing::ValuesIn(kListings),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives distinct cards KEY1 = 1, KEY2 = 2 and so on, so each listed row can be told apart.
std::vector<std::string> NumberedCards(int count)
{
    std::vector<std::string> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back(ValueCard("KEY" + std::to_string(i), std::to_string(i)));
    return cards;
}

// Rows are the title plus one per listed card: 35 numbered cards plus END give 37. A full area of
// kCardCount cards without END still lists them all. An empty card list gives 2, as END alone
// does.
TEST(HeaderWindow, RowCountsFollowTheListedCards)
{
    std::vector<std::string> block = NumberedCards(35);
    block.push_back("END");
    struct {
        const char* name;
        std::vector<std::string> cards;
        int rows;
    } cases[] = {
            {"36 cards ending in END", block, 37},
            {"the END card alone", {"END"}, 2},
            {"144 cards without END", NumberedCards(kCardCount), 145},
            {"only blank cards", {}, 2},
    };
    for (const auto& c : cases) {
        TFitsinfoform form;
        form.ShowHeader(CardArea(c.cards));
        EXPECT_EQ(form.RowCount(), c.rows) << c.name;
    }
}

// Clearing keeps all 7 rows and the title row but blanks every data cell.
TEST(HeaderWindow, ClearRowsEmptiesDataRowsAndKeepsTheCount)
{
    TFitsinfoform form;
    form.ShowHeader(CardArea({kLogical, kString, kSlashInString, kCommentCard, kHistory, "END"}));
    ASSERT_EQ(form.RowCount(), 7);
    form.ClearRows();
    EXPECT_EQ(form.RowCount(), 7);
    for (int row = 1; row < 7; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(form.Cell(column, row), "");
    EXPECT_EQ(form.Cell(0, 0), "Keyword");

    // A shorter listing afterwards shrinks the grid to its own rows.
    form.ShowHeader(CardArea({"END"}));
    EXPECT_EQ(form.RowCount(), 2);
    EXPECT_EQ(form.Cell(0, 1), "END     ");
}
// A header longer than the card area is listed whole, up to its END.
TEST(HeaderWindow, ListsHeadersOfAnyLength)
{
    // 300 cards, then END, then AFTER: 302 rows are the title, 300 cards and END. AFTER is never
    // listed because the listing stops at END.
    std::string cards;
    for (const std::string& card : NumberedCards(300))
        cards += Card(card);
    cards += Card("END") + Card("AFTER   = 1");
    TFitsinfoform form;
    form.ShowHeader(cards);
    ASSERT_EQ(form.RowCount(), 302);
    EXPECT_EQ(form.Cell(0, 300).trimmed(), "KEY300");
    EXPECT_EQ(form.Cell(0, 301), "END     ");
}

// Memory the process holds in RAM now, in bytes.
long ResidentBytes()
{
    // The first two fields of /proc/self/statm are the total and the resident size, both in pages,
    // hence the multiplication by the page size.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// A long header is kept once as text: the window makes no object per card (a grid of
// items costs several times the header's bytes, and time growing with the square of the
// cards), and splits a card only when its cells are asked for.
TEST(HeaderWindow, ListsALongHeaderWithoutAnObjectPerCard)
{
    // Card 100000's value runs from column 11 as "card 100000 ", 12 characters, with the slash at
    // column 23. Its comment is " note" plus 52 blanks, 57 characters up to column 80.
    constexpr int kCards = 100000;
    std::string cards;
    // Room for every card plus END at 80 bytes each, so growing the test string itself does not
    // reallocate during the build.
    cards.reserve((kCards + 1) * 80);
    for (int i = 1; i <= kCards; ++i)
        cards += Card("HISTORY   card " + std::to_string(i) + " / note");
    cards += Card("END");
    TFitsinfoform form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const long before = ResidentBytes();
    form.ShowHeader(cards);
    QTest::qWait(10);  // the view lays out and paints its first rows
    const long grown = ResidentBytes() - before;
    // Resident growth while listing must stay under twice the header text; a per-card item grid
    // would exceed that.
    EXPECT_LT(grown, static_cast<long>(2 * cards.size())) << grown << " bytes for " << cards.size();
    // The model's own store may hold at most 20 percent more than the header text.
    EXPECT_LT(form.Rows->HeldBytes(), cards.size() * 12 / 10);
    // kCards + 2 rows are the title, one row per HISTORY card, and END.
    ASSERT_EQ(form.RowCount(), kCards + 2);
    EXPECT_EQ(form.Cell(1, kCards), "card 100000 ");
    EXPECT_EQ(form.Cell(2, kCards), " note" + QString(52, ' '));
    EXPECT_EQ(form.Cell(0, kCards + 1), "END     ");
}

// Each row's tip is its whole card, blanks and all, whichever cell is pointed at.
TEST(HeaderWindow, RowTipsShowTheWholeCard)
{
    TFitsinfoform form;
    form.ShowHeader(CardArea({kLogical, kString, "END"}));
    // The tip is compared with the whole card text, so a tip trimmed of its trailing blanks would
    // fail.
    const QString card = QString::fromStdString(Card(kLogical));
    EXPECT_EQ(CellData(form, 0, 0, Qt::ToolTipRole).toString(), card);
    EXPECT_EQ(CellData(form, 0, 1, Qt::ToolTipRole).toString(), card);
    EXPECT_EQ(GripData(form, 0, Qt::ToolTipRole).toString(), card);
    EXPECT_EQ(CellData(form, 1, 0, Qt::ToolTipRole).toString(), QString::fromStdString(Card(kString)));
    form.ClearRows();
    // After ClearRows the rows hold no card, so the grip's tip is empty.
    EXPECT_EQ(GripData(form, 0, Qt::ToolTipRole).toString(), "");
}

// Ctrl+C copies the selected cells: one line per row, cells split by tabs, blanks kept.
TEST(HeaderWindow, CtrlCCopiesTheSelectedCellsAsTabSeparatedLines)
{
    TFitsinfoform form;
    form.ShowHeader(CardArea({kLogical, kString, "END"}));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QAbstractItemModel& rows = *Grid(form)->model();
    // Model cells (0,0) to (1,1) are the keyword and value columns of the first two cards, Cell
    // rows 1 and 2.
    Grid(form)->selectionModel()->select(QItemSelection(rows.index(0, 0), rows.index(1, 1)),
                                         QItemSelectionModel::Select);
    // Clearing first keeps stale clipboard text from passing the check.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Grid(form), Qt::Key_C, Qt::ControlModifier);
    // Rows are joined by newlines with none after the last row, and cells by tabs.
    const QString expected
            = form.Cell(0, 1) + "\t" + form.Cell(1, 1) + "\n" + form.Cell(0, 2) + "\t" + form.Cell(1, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(expected.startsWith("SIMPLE  \t")) << "the keyword's blanks are kept";
}

TEST(HeaderWindow, EscapeHidesIt)
{
    TFitsinfoform form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Escape goes to the grid, which has focus, yet it must hide the whole form.
    QTest::keyClick(Grid(form), Qt::Key_Escape);
    EXPECT_TRUE(form.isHidden());
}
}  // namespace
