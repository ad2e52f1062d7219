// The header-row splitting on arbitrary card areas: every row is its card cut at one
// place, keyword, value and comment taken from the card itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/headerrows.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The row of a card: columns 1 to 8, then either no comment and columns 11 to 79, or a
// "/" at column s with columns 11 to s - 1 and s + 1 to 80.
bool RowCutFromCard(const HeaderRow& row, std::string_view card)
{
    if (row.keyword != card.substr(0, 8))
        return false;
    if (!row.hasComment)
        return row.comment.empty() && row.value == card.substr(10, 69);
    const std::size_t separator = kCardLength - 1 - row.comment.size();  // 0-based "/"
    const std::size_t valueLength = separator > 10 ? separator - 10 : 0;
    return card[separator] == '/' && row.comment == card.substr(separator + 1)
            && row.value == card.substr(10, valueLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HeaderCardArea area {};
    std::memcpy(area.data(), data, std::min<std::size_t>(size, area.size()));
    const std::vector<HeaderRow> rows = HeaderRows(area);
    fuzz::Require(rows.size() <= static_cast<std::size_t>(kCardCount), "at most one row per card");
    std::size_t card = 0;
    for (std::size_t i = 0; i < rows.size(); ++i, ++card) {
        while (card < kCardCount && std::string_view(area.data() + card * kCardLength, 8) == "        ")
            ++card;  // blank keywords get no row
        fuzz::Require(card < kCardCount, "every row has its card");
        const std::string_view text(area.data() + card * kCardLength, kCardLength);
        fuzz::Require(RowCutFromCard(rows[i], text), "a row is its card cut at the comment separator");
        fuzz::Require(text.substr(0, 3) != "END" || i + 1 == rows.size(), "an END keyword ends the listing");
    }
    return 0;
}
