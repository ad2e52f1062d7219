#pragma once
// The header window's rows as a table model: the card text is kept once and each cell is
// split from its card only when the view asks for it, so a header of any length is listed
// in time and memory linear in its bytes, with no object per card.
#include <QAbstractTableModel>
#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

class HeaderTableModel : public QAbstractTableModel {
public:
    explicit HeaderTableModel(int emptyRows, QObject* parent = nullptr);

    void SetTitles(const QStringList& titles);
    // Lists the cards (whole 80-character cards back to back, of any number): one row per
    // card with a keyword, up to and including END; one empty row when none is listed.
    void SetCards(std::string cards);
    // Forgets the cards; the rows stay, empty and without tips.
    void ClearCells();
    // The bytes held for the listing: the card text and where each listed card starts.
    std::size_t HeldBytes() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The card of a listed row; empty for an empty row.
    std::string_view CardOfRow(int row) const;

    std::string cards_;
    std::vector<std::size_t> cardStarts_;  // offset of each listed card in cards_
    int rows_;
    QStringList titles_;
};
