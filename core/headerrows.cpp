#include "core/headerrows.h"

namespace {

// 1-based position of the "/" that starts the comment, or 80 when there is none. A "/"
// inside the quoted string (first quote to the next quote) does not count.
std::size_t CommentSeparator(std::string_view card)
{
    std::size_t searchFrom = 0;
    if (const std::size_t firstQuote = card.find('\''); firstQuote != std::string_view::npos) {
        const std::size_t secondQuote = card.find('\'', firstQuote + 1);
        searchFrom = (secondQuote == std::string_view::npos ? firstQuote : secondQuote) + 1;
    }
    const std::size_t slash = card.find('/', searchFrom);
    return slash == std::string_view::npos ? kCardLength : slash + 1;
}

}  // namespace

HeaderRow SplitHeaderCard(std::string_view card)
{
    const std::size_t separator = CommentSeparator(card);
    HeaderRow row;
    row.keyword = card.substr(0, 8);
    row.card = card;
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
