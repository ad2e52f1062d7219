/*
 * Builds the header window around a QTableView over a HeaderTableModel and adds what the grid
 * alone lacks: the outer design size, copying a selection and a title row counted as row 0. The
 * constructor sets up the window, the grid and both headers, then FormCreate gives the model its
 * column titles. ShowHeader hands card text to the model and ClearRows empties the rows it shows.
 * The first show fits the outer size twice, once at once and once after the event loop has run,
 * because the frame margins may only be known then.
 */
#include "ui/fitsinfo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>

#include <map>

#include "ui/headertable.h"
#include "ui/formfont.h"

namespace {
constexpr QPoint kDesignPosition(302, 244);
// Frame and caption included; FitOuterSize takes the frame margins off to get the size that resize
// expects.
constexpr QSize kDesignOuterSize(588, 435);
constexpr int kColumnWidths[] = {76, 241, 252};
constexpr int kRowHeight = 24;
constexpr int kEmptyRowsAtStart = 4;  // below the title row
// Rows have no fixed column to drag them by; a narrow blank grip takes its place.
constexpr int kRowGripWidth = 10;
}  // namespace

// Rows starts with kEmptyRowsAtStart empty rows, so the grid shows blank lines before any header
// has been listed.
TFitsinfoform::TFitsinfoform(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), StringGrid1(new QTableView(this)),
      Rows(new HeaderTableModel(kEmptyRowsAtStart, this))
{
    setWindowTitle(QStringLiteral("FITS Info"));
    UseFormFont(*this);
    move(kDesignPosition);  // a top-level window's position is its frame's
    // A first guess only, since resize sets the size inside the frame; showEvent corrects it.
    resize(kDesignOuterSize);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // A shown header window must not keep the program alive once the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);

    StringGrid1->setModel(Rows);
    // The three widths match the model's three columns: keyword, value and comment.
    for (int column = 0; column < 3; ++column)
        StringGrid1->setColumnWidth(column, kColumnWidths[column]);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    StringGrid1->setTextElideMode(Qt::ElideNone);  // a long value is cut at the cell edge

    QHeaderView* titles = StringGrid1->horizontalHeader();
    titles->setFixedHeight(kRowHeight);
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QHeaderView* rows = StringGrid1->verticalHeader();
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionsMovable(true);
    rows->setSectionResizeMode(QHeaderView::Interactive);
    // Fixed to the grip width so row numbers never widen it; the model gives each grip an empty
    // text.
    rows->setFixedWidth(kRowGripWidth);

    FormCreate();

    // WindowShortcut makes both keys act only while this window is active, not in the main window.
    auto* copy = new QShortcut(QKeySequence::Copy, this, this, &TFitsinfoform::CopySelection);
    copy->setContext(Qt::WindowShortcut);
    auto* hide = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::hide);
    hide->setContext(Qt::WindowShortcut);
}

void TFitsinfoform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show fits the size; later shows keep whatever size the user gave the window.
    if (outerSizeSet_)
        return;
    outerSizeSet_ = true;
    FitOuterSize();
    // A window manager may frame the window only after it is shown: look once more then.
    QTimer::singleShot(0, this, &TFitsinfoform::FitOuterSize);
}

void TFitsinfoform::FitOuterSize()
{
    // Without a native window there is no frame to measure, so the size stays. Example: margins of
    // 8, 31, 8 and 8 give 572 × 396 inside the frame.
    if (const QWindow* window = windowHandle())
        resize(kDesignOuterSize.shrunkBy(window->frameMargins()));
}

QString TFitsinfoform::SelectedText() const
{
    // The selected indexes come in no set order; the nested maps sort them by row, then by column.
    // Example: cells a, b in one row and c, d in the next give "a\tb\nc\td". In each row, a column
    // with no selected cell is left out, not padded.
    std::map<int, std::map<int, QString>> rows;  // row → column → text, in order
    for (const QModelIndex& index : StringGrid1->selectionModel()->selectedIndexes())
        rows[index.row()][index.column()] = index.data().toString();
    QStringList lines;
    for (const auto& [row, cells] : rows) {
        QStringList fields;
        for (const auto& [column, text] : cells)
            fields << text;
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void TFitsinfoform::CopySelection() const { QGuiApplication::clipboard()->setText(SelectedText()); }

void TFitsinfoform::FormCreate()
{
    Rows->SetTitles({QStringLiteral("Keyword"), QStringLiteral("Parameter"), QStringLiteral("Kommentar")});
}

// One more than the model has, for the title row, which the model keeps as header data rather than
// as a row.
int TFitsinfoform::RowCount() const { return Rows->rowCount() + 1; }

QString TFitsinfoform::Cell(int column, int row) const
{
    if (row == 0)
        return Rows->headerData(column, Qt::Horizontal).toString();
    // Past the title row, the row is shifted down by one. An index beyond the model's rows is
    // invalid and yields an empty string.
    return Rows->index(row - 1, column).data().toString();
}

void TFitsinfoform::ClearRows() { Rows->ClearCells(); }

void TFitsinfoform::ShowHeader(const HeaderCardArea& header)
{
    // The card area's bytes are copied into a string that the model then keeps.
    ShowHeader(std::string(header.data(), header.size()));
}

void TFitsinfoform::ShowHeader(std::string cards) { Rows->SetCards(std::move(cards)); }
