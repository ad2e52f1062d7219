#include "core/headerprescan.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "core/headercard.h"
#include "support/textutil.h"

namespace {

// What the header of one HDU says about its size and what cfitsio would not survive.
struct RawHdu {
    std::int64_t dataBytes = 0;
    bool zeroTile = false;       // a ZTILEn cfitsio reads as 0: below 1, or no number
    bool rice = false;           // a ZCMPTYPE of RICE_1 (of several, cfitsio may read any)
    bool zeroRiceBlock = false;  // a Rice block size (ZVAL1) cfitsio reads as 0
    std::string overlongValue;   // why a value is too long for cfitsio, naming its keyword
};

bool IsDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The keywords cfitsio reads as integers as it steps through a file and unpacks tiles.
bool IsIntegerKeyword(std::string_view keyword)
{
    keyword = keyword.substr(0, keyword.find(' '));
    for (const std::string_view name :
         {"BITPIX", "NAXIS", "PCOUNT", "GCOUNT", "TFIELDS", "THEAP", "BLANK", "EXTVER", "EXTLEVEL", "ZBITPIX",
          "ZNAXIS", "ZPCOUNT", "ZGCOUNT", "ZBLANK", "ZDITHER0", "ZTHEAP"})
        if (keyword == name)
            return true;
    for (const std::string_view prefix : {"NAXIS", "ZNAXIS", "ZTILE", "ZVAL", "TBCOL", "TNULL"})
        if (keyword.starts_with(prefix) && IsDigits(keyword.substr(prefix.size())))
            return true;
    return false;
}

// A card's value as cfitsio cuts it out: a quoted string with its quotes, a complex number
// with its parentheses, or else one token ending at a blank or a slash. The value follows
// "= " in columns 9 and 10, or else the first "=".
std::string_view ValueText(std::string_view card)
{
    std::size_t start = card.substr(8, 2) == "= " ? 10 : card.find('=');
    if (start == std::string_view::npos)
        return {};
    if (start != 10)
        ++start;
    std::string_view value = card.substr(start);
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    value.remove_prefix(first);
    if (value.front() == '\'') {
        for (std::size_t i = 1; i < value.size(); ++i) {
            if (value[i] != '\'')
                continue;
            if (i + 1 < value.size() && value[i + 1] == '\'')
                ++i;
            else
                return value.substr(0, i + 1);
        }
        return value;
    }
    if (value.front() == '(')
        return value.substr(0, std::min(value.find(')'), value.size() - 1) + 1);
    return value.substr(0, value.find_first_of(" /"));
}

// A card's value token as cfitsio reads a number (D exponents too); none when it is not one.
std::optional<double> CardNumber(const char* card)
{
    std::string token(ValueText(std::string_view(card, kCardLength)));
    std::replace(token.begin(), token.end(), 'D', 'E');
    char* end = nullptr;
    const double value = token.empty() ? 0.0 : std::strtod(token.c_str(), &end);
    if (end == nullptr || *end != '\0' || !(std::abs(value) < 9.0e18))
        return std::nullopt;
    return value;
}

// As cfitsio reads an integer keyword: a fraction cut toward zero; 0 when it is no number.
std::int64_t CardInteger(const char* card)
{
    return static_cast<std::int64_t>(CardNumber(card).value_or(0.0));
}

// No integer cfitsio can read is this long; one it cannot read, it quotes unchecked.
constexpr std::size_t kLongestQuotedValue = 28;
// cfitsio keeps a column's name (TTYPEn) in 70 bytes; an unquoted value of 70 characters
// is copied there whole, with its terminating zero after them.
constexpr std::size_t kLongestColumnName = 69;

// Why cfitsio would write past its buffer for the card's value; nothing when it would not.
std::string OverlongValue(std::string_view keyword, std::string_view card)
{
    const std::string name(keyword.substr(0, keyword.find(' ')));
    const std::size_t length = ValueText(card).size();
    if (IsIntegerKeyword(keyword) && length > kLongestQuotedValue)
        return "der Wert von " + name + " ist keine lesbare ganze Zahl";
    if (keyword.starts_with("TTYPE") && IsDigits(name.substr(5)) && length > kLongestColumnName)
        return "der Spaltenname " + name + " ist zu lang";
    return {};
}

// The header at offset, up to END; false when it ends before END. A last block cut short
// is read as far as it goes, as cfitsio reads it.
bool ReadRawHdu(const FileBytes& source, std::int64_t& offset, RawHdu& hdu)
{
    std::int64_t bitpix = 8, axes = 0, pcount = 0, gcount = 1, product = 1;
    char block[kFitsBlockSize];
    for (int blocks = 0; blocks < 10000; ++blocks) {
        const std::size_t got = source.ReadAt(block, kFitsBlockSize, offset);
        if (got == 0)
            return false;
        std::fill(block + got, block + kFitsBlockSize, ' ');
        offset += kFitsBlockSize;
        for (int at = 0; at < kFitsBlockSize; at += kCardLength) {
            const char* card = block + at;
            // cfitsio finds keywords whatever their case, but only "END" ends a header.
            const std::string_view written = CardKeyword(std::string_view(card, kCardLength));
            const std::string upperKeyword = UpperShortString(std::string(written));
            const std::string_view keyword = upperKeyword;
            if (IsEndCard(written)) {
                const std::int64_t elements = axes == 0 ? 0 : product;
                hdu.dataBytes = std::abs(bitpix) / 8 * gcount * (pcount + elements);
                return hdu.dataBytes >= 0;
            }
            if (std::string overlong = OverlongValue(keyword, std::string_view(card, kCardLength));
                !overlong.empty())
                hdu.overlongValue = std::move(overlong);
            if (keyword == "BITPIX  ")
                bitpix = CardInteger(card);
            else if (keyword == "NAXIS   ")
                axes = CardInteger(card);
            else if (keyword.starts_with("NAXIS"))
                product = std::min<std::int64_t>(product * std::max<std::int64_t>(CardInteger(card), 0),
                                                 1LL << 50);
            else if (keyword == "PCOUNT  ")
                pcount = std::clamp<std::int64_t>(CardInteger(card), 0, 1LL << 50);
            else if (keyword == "GCOUNT  ")
                gcount = std::clamp<std::int64_t>(CardInteger(card), 0, 1LL << 10);
            else if (keyword.starts_with("ZTILE") && !(CardNumber(card).value_or(0.0) >= 1.0))
                hdu.zeroTile = true;
            else if (keyword == "ZCMPTYPE")
                hdu.rice = hdu.rice || ValueText(std::string_view(card, kCardLength)).starts_with("'RICE_");
            else if (keyword == "ZVAL1   " && !(CardNumber(card).value_or(0.0) >= 1.0))
                hdu.zeroRiceBlock = true;
        }
    }
    return false;
}

}  // namespace

std::string HostileHeaderReason(const FileBytes& source)
{
    std::int64_t offset = 0;
    for (int index = 0; index < 10000; ++index) {
        RawHdu hdu;
        const bool whole = ReadRawHdu(source, offset, hdu);
        const std::string damaged = "HDU " + std::to_string(index) + " ist beschädigt: ";
        if (!hdu.overlongValue.empty())
            return damaged + hdu.overlongValue;
        // Whatever ZIMAGE says: cfitsio may read any of several ZIMAGE cards, and tile
        // sizes belong to no other kind of HDU.
        if (hdu.zeroTile)
            return damaged + "eine Kachelgröße (ZTILEn) ist keine Zahl ab 1";
        if (hdu.rice && hdu.zeroRiceBlock)
            return damaged + "die Rice-Blockgröße (ZVAL1) ist keine Zahl ab 1";
        if (!whole)
            return {};  // cfitsio may still read it; no further HDU is found
        offset += (hdu.dataBytes + kFitsBlockSize - 1) / kFitsBlockSize * kFitsBlockSize;
    }
    return {};
}
