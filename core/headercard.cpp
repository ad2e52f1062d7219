/*
 * Reads and writes the 80-character cards of a FITS header area. The readers find the keyword, the
 * comment, a quoted string or a real value by scanning fixed columns. CardNumericField and
 * ParseIntegerField turn a value field into a 32-bit integer and report whether it was clean or
 * overflowed. SetHeaderCard edits the card area in place: it replaces an existing card's value, or
 * writes a new card where END stood and moves END one card down.
 */
#include "core/headercard.h"

#include <algorithm>
#include <cstring>

#include "support/decimalreal.h"
#include "support/textutil.h"

namespace {

const std::string kEndKeyword = "END     ";

// A keyword longer than 8 characters is returned unpadded, so KeywordIs never matches it.
std::string PaddedKeyword(const std::string& keyword)
{
    return keyword.size() < 8 ? keyword + std::string(8 - keyword.size(), ' ') : keyword;
}

// Cards are numbered from 1.
char* CardAt(HeaderCardArea& area, int card) { return area.data() + (card - 1) * kCardLength; }

// Columns 9 to 80: "=", blanks, and the value from column 11 (at most 70 characters).
void WriteValue(char* card, const std::string& value)
{
    card[8] = '=';
    // The blanks start at column 10, so any old value and comment are wiped before the new value
    // is copied in.
    std::memset(card + 9, ' ', kCardLength - 9);
    std::memcpy(card + 10, value.data(), std::min<std::size_t>(value.size(), kCardLength - 10));
}

void WriteCard(char* card, const std::string& padded, const std::string& value)
{
    std::memcpy(card, padded.data(), 8);
    WriteValue(card, value);
}

void WriteEndCard(char* card)
{
    std::memset(card, ' ', kCardLength);
    std::memcpy(card, "END", 3);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A keyword longer than 8 characters never equals a card's 8-character field.
bool KeywordIs(const char* card, std::string_view keyword)
{
    return keyword.size() == 8 && std::memcmp(card, keyword.data(), 8) == 0;
}

bool IsCommentaryCard(std::string_view card)
{
    const std::string_view keyword = CardKeyword(card);
    // A card with a blank keyword also counts as commentary.
    return keyword == "COMMENT " || keyword == "HISTORY " || keyword == "        ";
}

std::size_t CommentColumn(std::string_view card)
{
    std::size_t searchFrom = 0;
    if (const std::size_t firstQuote = card.find('\''); firstQuote != std::string_view::npos) {
        const std::size_t secondQuote = card.find('\'', firstQuote + 1);
        // The search starts after the second quote mark, or after the first when there is only
        // one. A slash inside the quoted text then does not start the comment.
        searchFrom = (secondQuote == std::string_view::npos ? firstQuote : secondQuote) + 1;
    }
    const std::size_t slash = card.find('/', searchFrom);
    // This is the index just past the slash; the card length means there is no comment.
    return slash == std::string_view::npos ? kCardLength : slash + 1;
}

// Returns nothing when there is no value indicator or the value does not start with a quote, and
// npos when the string is never closed.
std::optional<std::size_t> ClosingQuote(std::string_view card)
{
    if (!HasValueIndicator(card))
        return std::nullopt;
    std::size_t i = card.find_first_not_of(' ', 10);
    if (i == std::string_view::npos || card[i] != '\'')
        return std::nullopt;
    for (++i; i < card.size(); ++i) {
        if (card[i] != '\'')
            continue;
        // A doubled quote is an escaped quote inside the string, so for 'O''K' the scan moves on
        // to the last quote.
        if (i + 1 < card.size() && card[i + 1] == '\'')
            ++i;
        else
            return i;
    }
    return std::string_view::npos;
}

bool HasUndefinedValue(std::string_view card)
{
    return HasValueIndicator(card) && card.find_first_not_of(' ', 10) == std::string_view::npos;
}

bool OnlyCommentFrom(std::string_view card, std::size_t i)
{
    // The min turns the npos of an all-blank tail into the card's size.
    i = std::min(card.find_first_not_of(' ', i), card.size());
    return i == card.size() || card[i] == '/';
}

std::size_t RealNumberEnd(std::string_view card, std::size_t i)
{
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < card.size() && IsDigit(card[i]))
            ++i;
        return i - start;
    };
    if (i < card.size() && (card[i] == '+' || card[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < card.size() && card[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // A lone sign or a bare "." has no digits and is not a number; ".5" and "5." are.
    if (mantissa == 0)
        return std::string_view::npos;
    if (i < card.size() && std::string_view("eEdD").find(card[i]) != std::string_view::npos) {
        const std::size_t exponent = i++;
        if (i < card.size() && (card[i] == '+' || card[i] == '-'))
            ++i;
        if (digits() == 0)
            i = exponent;
    }
    return i;
}

bool HasRealValue(std::string_view card)
{
    if (!HasValueIndicator(card))
        return false;
    // For an all-blank value, npos is passed on, no digits are found, and the result is npos.
    const std::size_t end = RealNumberEnd(card, card.find_first_not_of(' ', 10));
    return end != std::string_view::npos && OnlyCommentFrom(card, end);
}

bool HasStringValue(std::string_view card)
{
    const std::optional<std::size_t> closing = ClosingQuote(card);
    return closing && *closing != std::string_view::npos && OnlyCommentFrom(card, *closing + 1);
}

std::string CardTextValue(const char* card)
{
    const std::string_view field(card + 10, kCardLength - 10);
    const std::size_t open = field.find('\'');
    // With no opening quote the text is empty; with no closing quote it runs to the end of the
    // card. Doubled quotes are not undone.
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = field.find('\'', open + 1);
    return std::string(field.substr(
            open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

std::string CardNumericField(const char* card)
{
    // Only columns 11 to 30 are read, cut at a slash, then passed through RemoveBlanks.
    std::string field(card + 10, 20);
    field = field.substr(0, field.find('/'));
    RemoveBlanks(field);
    return field;
}

IntegerField ParseIntegerField(std::string_view field)
{
    std::size_t i = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (!field.empty() && (field[0] == '-' || field[0] == '+'))
        ++i;
    // The negative limit is one larger, so "-2147483648" is still clean.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    const std::size_t firstDigit = i;
    std::int64_t magnitude = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        const std::int64_t next = magnitude * 10 + (field[i] - '0');
        // Accumulation stops at the first digit that would pass the limit. For "2147483648" it
        // stops at 214748364 with one digit left, so the value is not clean and the third flag is
        // set.
        if (next > limit)
            break;
        magnitude = next;
    }
    const bool digitsToTheEnd
            = i > firstDigit && field.find_first_not_of("0123456789", i) == std::string_view::npos;
    // Empty or sign-only text gives 0 with neither flag set. Text such as "12A" gives 12, not
    // clean and not out of range.
    return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), i > firstDigit && i == field.size(),
            digitsToTheEnd && i < field.size()};
}

double ParseRealField(std::string_view field) { return DecimalPrefixValue(field); }

bool SetHeaderCard(HeaderCardArea& area, const std::string& keyword, const std::string& value)
{
    const std::string padded = PaddedKeyword(keyword);
    int card = 1;
    // The scan stops at the keyword, at END, or at the last card, which it does not test for END.
    while (card < kCardCount && !KeywordIs(CardAt(area, card), padded)
           && !KeywordIs(CardAt(area, card), kEndKeyword))
        ++card;
    char* stop = CardAt(area, card);
    if (KeywordIs(stop, padded)) {
        WriteValue(stop, value);
    } else if (KeywordIs(stop, kEndKeyword) && card < kCardCount) {
        // The card after END is overwritten by it, not shifted.
        std::memcpy(CardAt(area, card + 1), stop, kCardLength);
        WriteCard(stop, padded, value);
    } else {
        WriteCard(CardAt(area, 1), padded, value);
        WriteEndCard(CardAt(area, 2));
    }
    return true;
}
