/*
 * Splits each card at its CommentColumn into views, and lists the rows ForEachHeaderRow visits,
 * the card area read as one piece.
 */
#include "core/headerrows.h"

HeaderRow SplitHeaderCard(std::string_view card)
{
    const std::size_t separator = CommentColumn(card);
    HeaderRow row;
    row.keyword = CardKeyword(card);
    row.card = card;
    // A slash in column 31 gives columns 11 to 30 (20 characters); a slash at column 11 or before
    // gives no value.
    if (separator > 11)
        row.value = card.substr(10, separator - 11);
    if (separator < static_cast<std::size_t>(kCardLength)) {
        row.comment = card.substr(separator);
        row.hasComment = true;
    }
    return row;
}

std::vector<HeaderRow> HeaderRows(const HeaderCardArea& area)
{
    return HeaderRows(std::string_view(area.data(), area.size()));
}

std::vector<HeaderRow> HeaderRows(std::string_view cards)
{
    std::vector<HeaderRow> rows;
    ForEachHeaderRow(std::span(&cards, 1), [&rows](const HeaderRow& row) { rows.push_back(row); });
    return rows;
}
