/*
 * Keeps a header's card text once, together with the offset of each listed card, and answers the
 * view from it. A cell's keyword, value or comment is split from its card by SplitHeaderCard each
 * time data asks. SetCards resets the model and indexes the cards through ForEachHeaderRow.
 * ClearCells drops the text and offsets but keeps the row count, so the grid shows empty rows
 * until the next SetCards. Row grips show no number, and both a grip's tip and a cell's tip are
 * the whole card.
 */
#include "ui/headertable.h"

#include <algorithm>
#include <limits>
#include <span>

#include "core/headerrows.h"

namespace {
constexpr int kColumns = 3;  // keyword, value, comment

// Header cards are 8-bit text; every byte keeps its own character.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

QString CellText(const HeaderRow& row, int column)
{
    switch (column) {
        case 0:
            return Latin1(row.keyword);
        case 1:
            return Latin1(row.value);
        default:
            return Latin1(row.comment);
    }
}
}  // namespace

HeaderTableModel::HeaderTableModel(int emptyRows, QObject* parent)
    : QAbstractTableModel(parent), rows_(emptyRows)
{ }

void HeaderTableModel::SetTitles(const QStringList& titles)
{
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void HeaderTableModel::SetCards(std::string cards)
{
    beginResetModel();
    cards_ = std::move(cards);
    cardStarts_.clear();
    const std::string_view text = cards_;
    ForEachHeaderRow(std::span(&text, 1), [&](const HeaderRow& row) {
        // Each row points into text, which views cards_ itself, so the difference is the card's
        // offset in cards_.
        cardStarts_.push_back(std::size_t(row.card.data() - text.data()));
    });
    cardStarts_.shrink_to_fit();
    constexpr std::size_t kMostRows = std::numeric_limits<int>::max();
    // At least one row even when no card is listed, and at most int's maximum, the model's row
    // type. Example: 36 listed cards give 36 rows, and none gives a single empty row.
    rows_ = static_cast<int>(std::clamp<std::size_t>(cardStarts_.size(), 1, kMostRows));
    endResetModel();
}

void HeaderTableModel::ClearCells()
{
    // Swapping with empty objects frees the memory, not just the sizes, so HeldBytes drops to the
    // bare capacities.
    std::string().swap(cards_);
    std::vector<std::size_t>().swap(cardStarts_);
    // The row count is unchanged, so there is no reset. Change signals over every cell and grip
    // make the view fetch the now-empty texts and tips.
    if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, kColumns - 1));
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
}

std::size_t HeaderTableModel::HeldBytes() const
{
    return cards_.capacity() + cardStarts_.capacity() * sizeof(std::size_t);
}

int HeaderTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int HeaderTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

std::string_view HeaderTableModel::CardOfRow(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= cardStarts_.size())
        return {};
    // substr stops at the text's end if the last card is shorter than kCardLength.
    return std::string_view(cards_).substr(cardStarts_[static_cast<std::size_t>(row)], kCardLength);
}

QVariant HeaderTableModel::data(const QModelIndex& index, int role) const
{
    const std::string_view card = CardOfRow(index.row());
    if (card.empty() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    if (role == Qt::ToolTipRole)
        return Latin1(card);
    const HeaderRow row = SplitHeaderCard(card);
    // A card without a comment leaves the third column blank rather than showing CellText's
    // comment field.
    if (index.column() == 2 && !row.hasComment)
        return QVariant();
    return CellText(row, index.column());
}

QVariant HeaderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return role == Qt::DisplayRole && section >= 0 && section < titles_.size() ? titles_[section]
                                                                                   : QVariant();
    // Rows have blank grips instead of numbers; the grip's tip is the whole card.
    if (role == Qt::DisplayRole)
        return QString();
    if (role == Qt::ToolTipRole && !CardOfRow(section).empty())
        return Latin1(CardOfRow(section));
    return QVariant();
}

Qt::ItemFlags HeaderTableModel::flags(const QModelIndex& index) const
{
    // Selectable but not editable, so cells can be selected and copied and never typed over.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
