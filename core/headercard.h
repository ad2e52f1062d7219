#pragma once
// What a FITS header card is: 80 characters, the keyword in columns 1 to 8, a text value
// between quotes and a numeric field in columns 11 to 30; and the card area of four
// 2880-byte blocks the image buffer keeps.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kCardLength = 80;
inline constexpr int kCardCount = 144;  // four 2880-byte FITS blocks
inline constexpr int kCardsPerBlock = 36;
inline constexpr int kFitsBlockSize = kCardLength * kCardsPerBlock;  // 2880
inline constexpr int kHeaderSize = kCardLength * kCardCount;         // 11520

// 144 cards of 80 characters back to back, no terminators: a reader reads whole blocks
// straight into it.
using HeaderCardArea = std::array<char, kHeaderSize>;

// True when columns 1 to 8 of card are exactly keyword (8 characters, blanks included,
// case-sensitive).
bool KeywordIs(const char* card, std::string_view keyword);

// Columns 11 to 80: after the first quote up to the next one, or up to column 80; empty
// when there is no quote. Blanks stay, a doubled quote is not special.
std::string CardTextValue(const char* card);

// Columns 11 to 30, cut before the first "/", every blank removed.
std::string CardNumericField(const char* card);

struct IntegerField {
    std::int32_t value = 0;
    bool clean = false;       // the whole field is one 32-bit decimal integer
    bool outOfRange = false;  // the whole field is a decimal integer beyond the 32-bit range
};

// Optional sign and decimal digits. When the field is not clean the value is that of its
// longest prefix forming a 32-bit integer (sign applied), 0 when there is none; so "16X"
// gives 16 and "-32.0" gives -32.
IntegerField ParseIntegerField(std::string_view field);

// The value of the field's longest decimal prefix ("1.5E" gives 1.5, "abc" 0), "." the
// decimal point whatever the locale; beyond the double range plus or minus infinity.
double ParseRealField(std::string_view field);

// Sets or adds one keyword card: "KEYWORD = value" with the value from column 11 (at
// most 70 characters). An existing card of that keyword is replaced (its comment lost);
// otherwise the card goes where END stands and END moves one card down (overwriting the
// card after it); without END among cards 1 to 143 the area starts afresh: the card as
// card 1, END as card 2. Always true.
bool SetHeaderCard(HeaderCardArea& area, const std::string& keyword, const std::string& value);
