#pragma once
// The header card area as the header window lists it: one row per non-blank card,
// split into keyword, value and comment.
#include <string>
#include <string_view>
#include <vector>

#include "core/imgbuffer.h"

struct HeaderRow {
    std::string keyword;      // columns 1 to 8, trailing blanks kept
    std::string value;        // columns 11 to s - 1, blanks and quotes kept
    std::string comment;      // columns s + 1 to 80; empty when hasComment is false
    bool hasComment = false;  // a "/" was found (s < 80), so the comment column is written
    std::string card;         // the whole 80-character card
};

// The cards in order (cards holds whole 80-character cards back to back: the card area,
// or a whole header of any length); a card whose keyword is eight blanks gets no row; a card
// whose keyword begins with "END" is listed and ends the listing. s is the first "/"
// after the quoted string (the first quote and the next one after it) when the card
// holds a quote, else the first "/" in the card; 80 when there is none.
std::vector<HeaderRow> HeaderRows(std::string_view cards);
std::vector<HeaderRow> HeaderRows(const HeaderCardArea& area);
