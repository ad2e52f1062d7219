#include "ui/fitsinfo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>

#include <map>

#include "core/headerrows.h"
#include "ui/formfont.h"

namespace {
constexpr QPoint kDesignPosition(302, 244);
constexpr QSize kDesignOuterSize(588, 435);
constexpr int kColumnWidths[] = {76, 241, 252};
constexpr int kRowHeight = 24;
constexpr int kRowsAtStart = 5;  // the title row and four empty rows
// Rows have no fixed column to drag them by; a narrow blank grip takes its place.
constexpr int kRowGripWidth = 10;
// Header cards are 8-bit text; every byte keeps its own character.
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }
}  // namespace

TFitsinfoform::TFitsinfoform(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), StringGrid1(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("FITS Info"));
    UseFormFont(*this);
    move(kDesignPosition);  // a top-level window's position is its frame's
    resize(kDesignOuterSize);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // A shown header window must not keep the program alive once the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);

    StringGrid1->setColumnCount(3);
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
    rows->setFixedWidth(kRowGripWidth);

    SetRowCount(kRowsAtStart);
    FormCreate();

    auto* copy = new QShortcut(QKeySequence::Copy, this, this, &TFitsinfoform::CopySelection);
    copy->setContext(Qt::WindowShortcut);
    auto* hide = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::hide);
    hide->setContext(Qt::WindowShortcut);
}

void TFitsinfoform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (outerSizeSet_)
        return;
    outerSizeSet_ = true;
    FitOuterSize();
    // A window manager may frame the window only after it is shown: look once more then.
    QTimer::singleShot(0, this, &TFitsinfoform::FitOuterSize);
}

void TFitsinfoform::FitOuterSize()
{
    if (const QWindow* window = windowHandle())
        resize(kDesignOuterSize.shrunkBy(window->frameMargins()));
}

QString TFitsinfoform::SelectedText() const
{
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
    StringGrid1->setHorizontalHeaderLabels(
            {QStringLiteral("Keyword"), QStringLiteral("Parameter"), QStringLiteral("Kommentar")});
}

int TFitsinfoform::RowCount() const { return StringGrid1->rowCount() + 1; }

QString TFitsinfoform::Cell(int column, int row) const
{
    if (row == 0)
        return StringGrid1->horizontalHeaderItem(column)->text();
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item == nullptr ? QString() : item->text();
}

void TFitsinfoform::ClearRows()
{
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        for (int column = 0; column < StringGrid1->columnCount(); ++column)
            delete StringGrid1->takeItem(row, column);
        StringGrid1->verticalHeaderItem(row)->setToolTip(QString());
    }
}

void TFitsinfoform::ShowHeader(const HeaderCardArea& header)
{
    ShowHeader(std::string_view(header.data(), header.size()));
}

void TFitsinfoform::ShowHeader(std::string_view cards)
{
    SetRowCount(2);
    int listed = 0;
    for (const HeaderRow& card : HeaderRows(cards)) {
        ++listed;
        SetRowCount(listed + 1);
        const QString tip = Latin1(card.card);
        SetCell(0, listed, card.keyword, tip);
        SetCell(1, listed, card.value, tip);
        if (card.hasComment)
            SetCell(2, listed, card.comment, tip);
        StringGrid1->verticalHeaderItem(listed - 1)->setToolTip(tip);
    }
}

void TFitsinfoform::SetRowCount(int rows)
{
    const int oldDataRows = StringGrid1->rowCount();
    StringGrid1->setRowCount(rows - 1);
    // Blank grip labels instead of the row numbers the grid would show.
    for (int row = oldDataRows; row < rows - 1; ++row)
        StringGrid1->setVerticalHeaderItem(row, new QTableWidgetItem());
}

void TFitsinfoform::SetCell(int column, int row, const std::string& text, const QString& tip)
{
    auto* item = new QTableWidgetItem(Latin1(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(tip);
    StringGrid1->setItem(row - 1, column, item);
}
