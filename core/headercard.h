#pragma once
// The one grammar of a FITS header card, for the reader, the header window and the world
// coordinates: 80 characters, the keyword in columns 1 to 8, the value indicator "= " in
// columns 9 and 10, the value and a comment after "/"; and the card area of four
// 2880-byte blocks the image buffer keeps.
//
// Strings are read by two rules. The viewer's own (CardTextValue, CommentColumn) takes
// the first quote and the next one, a doubled quote not special: files and users rely on
// what it shows. The FITS standard's (ClosingQuote and the value checks after it), where
// a doubled quote stands for one, is for what must predict how wcslib reads a card.
#include <array>
#include <cstdint>
#include <optional>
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

// Columns 1 to 8, trailing blanks kept. card holds at least 8 characters, and the
// functions below that read later columns a whole card.
inline std::string_view CardKeyword(std::string_view card) { return card.substr(0, 8); }

// The card that closes a header: its keyword is exactly END.
inline bool IsEndCard(std::string_view card) { return CardKeyword(card) == "END     "; }

// COMMENT, HISTORY or a blank keyword: text for the reader, never a value.
bool IsCommentaryCard(std::string_view card);

// Columns 9 and 10 are "= ": the card has a value.
inline bool HasValueIndicator(std::string_view card) { return card.substr(8, 2) == "= "; }

// 1-based column of the "/" that starts the comment as the header window splits a card:
// the first "/" after the quoted string (the first quote anywhere in the card and the
// next one after it) when the card holds a quote, else the first "/" in the card; 80 when
// there is none.
std::size_t CommentColumn(std::string_view card);

// The standard's string value (a value indicator, blanks, a quote): the 0-based column of
// its closing quote (a doubled quote stands for one inside the string), npos when it runs
// to the card's end; nullopt for a card without a string value.
std::optional<std::size_t> ClosingQuote(std::string_view card);

// A value indicator and nothing but blanks after it: an undefined value.
bool HasUndefinedValue(std::string_view card);

// Nothing but blanks, or a comment, from 0-based column i on.
bool OnlyCommentFrom(std::string_view card, std::size_t i);

// Where the real number that starts at 0-based column i ends, as the standard writes one
// (and wcslib's scanner reads it): [+-] digits [. digits] [E|D [+-] digits], the end put
// before an E or D that has no exponent digits after it. npos when there is no mantissa
// digit (or i is npos).
std::size_t RealNumberEnd(std::string_view card, std::size_t i);

// A value indicator, blanks, a real number, then only blanks or a comment.
bool HasRealValue(std::string_view card);

// A value indicator, blanks, a string closed in the card, then only blanks or a comment.
bool HasStringValue(std::string_view card);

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
