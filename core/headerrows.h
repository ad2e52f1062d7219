#pragma once
// The header card area as the header window lists it: one row per non-blank card,
// split into keyword, value and comment. Rows are views into the cards they were split
// from, so listing a header of any length costs no copy of its text.
#include <span>
#include <string_view>
#include <vector>

#include "core/imgbuffer.h"

struct HeaderRow {
    std::string_view keyword;  // columns 1 to 8, trailing blanks kept
    std::string_view value;    // columns 11 to s - 1, blanks and quotes kept
    std::string_view comment;  // columns s + 1 to 80; empty when hasComment is false
    bool hasComment = false;   // a "/" was found (s < 80), so the comment column is written
    std::string_view card;     // the whole 80-character card
};

// One 80-character card split into its columns; s is its CommentColumn.
HeaderRow SplitHeaderCard(std::string_view card);

// True for a card that gets no row: its keyword is eight blanks.
inline bool IsUnlistedCard(std::string_view card) { return CardKeyword(card) == "        "; }
// True for a card that ends the listing after itself: its keyword begins with "END". The
// window has always stopped there (an "ENDTIME" card too), where the readers stop at
// IsEndCard only.
inline bool EndsListing(std::string_view card) { return card.substr(0, 3) == "END"; }

// Calls visit(row) for the listed cards in order. pieces hold whole 80-character cards back
// to back (the card area, or a whole header of any length, or the two parts a buffer keeps
// them in), read as one sequence: a card whose keyword is eight blanks gets no row; a card
// whose keyword begins with "END" is listed and ends the listing.
template <typename Visit> void ForEachHeaderRow(std::span<const std::string_view> pieces, Visit&& visit)
{
    for (const std::string_view cards : pieces)
        for (std::size_t at = 0; at + kCardLength <= cards.size(); at += kCardLength) {
            const std::string_view card = cards.substr(at, kCardLength);
            if (IsUnlistedCard(card))
                continue;
            visit(SplitHeaderCard(card));
            if (EndsListing(card))
                return;
        }
}

// The rows ForEachHeaderRow visits, as a list.
std::vector<HeaderRow> HeaderRows(std::string_view cards);
std::vector<HeaderRow> HeaderRows(const HeaderCardArea& area);
