// Timgbuffer::LoadFits: the primary header (at most four blocks) and a 2-D data unit of
// 8-, 16- or 32-bit integers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <locale.h>  // newlocale (POSIX); strtod_l comes with <cstdlib> on glibc

#include "core/imgbuffer.h"
#include "core/pixelpasses.h"
#include "support/astro1.h"
#include "support/blockfile.h"
#include "support/textutil.h"

namespace {

constexpr int kByteRecords = 100;  // OpenForRead mode: records of one byte
constexpr int kHeaderBlocks = kCardCount / kCardsPerBlock;

// What the cards say about the data unit and the observation time. The sizes are applied
// to the buffer only once the data are about to be read, so a failed header never makes
// the buffer describe more pixels than its memory holds. Date and time parts start at 0
// for every load, so nothing of an earlier file's date stays: a header without DATE-OBS
// gives year 0, month 0, day 0 (ObsText "0-0-0 ...", ObsJD = CalcJD(0, 0, 0, hours),
// 1721025.5 at 0 h), and without TIME-OBS/UT-START the time 0:0:0. A text the parsers
// understand only in part gives the parts they wrote, the rest 0.
struct HeaderFacts {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    float second = 0.0f;
};

enum class CardOutcome { Next, End, Refused };

bool KeywordIs(const char* card, const char (&keyword)[9]) { return std::memcmp(card, keyword, 8) == 0; }

// Columns 11 to 80: after the first quote up to the next one, or up to column 80.
std::string TextValue(const char* card)
{
    const std::string field(card + 10, kCardLength - 10);
    const std::size_t open = field.find('\'');
    if (open == std::string::npos)
        return {};
    const std::size_t close = field.find('\'', open + 1);
    return field.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Columns 11 to 30, cut before the first "/", all blanks removed.
std::string NumericField(const char* card)
{
    std::string field(card + 10, 20);
    field = field.substr(0, field.find('/'));
    RemoveBlanks(field);
    return field;
}

struct IntegerField {
    std::int32_t value = 0;
    bool clean = false;  // the whole field is one 32-bit decimal integer
};

// Optional sign and decimal digits. When the field is not clean the value is that of its
// longest prefix forming a 32-bit integer (sign applied), 0 when there is none; so "16X"
// gives 16 and "-32.0" gives -32.
IntegerField ParseInteger(const std::string& field)
{
    std::size_t i = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (!field.empty() && (field[0] == '-' || field[0] == '+'))
        ++i;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    const std::size_t firstDigit = i;
    std::int64_t magnitude = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        const std::int64_t next = magnitude * 10 + (field[i] - '0');
        if (next > limit)
            break;
        magnitude = next;
    }
    return {static_cast<std::int32_t>(negative ? -magnitude : magnitude),
            i > firstDigit && i == field.size()};
}

// Length of the longest prefix that is a decimal real: optional sign, digits, an optional
// fraction, at least one mantissa digit, and an exponent (E or e, optional sign, digits)
// only when it is complete. 0 when the field starts with no number.
std::size_t RealPrefixLength(const std::string& field)
{
    std::size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        ++i;
    std::size_t digits = 0;
    auto skipDigits = [&] {
        while (i < field.size() && field[i] >= '0' && field[i] <= '9')
            ++i, ++digits;
    };
    skipDigits();
    if (i < field.size() && field[i] == '.') {
        ++i;
        skipDigits();
    }
    if (digits == 0)
        return 0;
    const std::size_t mantissaEnd = i;
    if (i < field.size() && (field[i] == 'E' || field[i] == 'e')) {
        ++i;
        if (i < field.size() && (field[i] == '+' || field[i] == '-'))
            ++i;
        const std::size_t exponentStart = i;
        while (i < field.size() && field[i] >= '0' && field[i] <= '9')
            ++i;
        if (i == exponentStart)
            return mantissaEnd;
    }
    return i;
}

// The value of the longest real prefix (0 when none), converted with "." as the decimal
// point whatever the user's locale; beyond the double range it is plus or minus infinity.
double ParseReal(const std::string& field)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t {});
    const std::string number = field.substr(0, RealPrefixLength(field));
    return number.empty() ? 0.0 : strtod_l(number.c_str(), nullptr, cLocale);
}

CardOutcome ApplyCard(const char* card, Timgbuffer& buffer, HeaderFacts& facts)
{
    if (KeywordIs(card, "END     "))
        return CardOutcome::End;
    if (KeywordIs(card, "BITPIX  ")) {
        switch (ParseInteger(NumericField(card)).value) {
            case 8:
                facts.bytesPerPixel = 1;
                break;
            case 16:
                facts.bytesPerPixel = 2;
                break;
            case 32:
                facts.bytesPerPixel = 4;
                break;
            default:
                return CardOutcome::Refused;
        }
    } else if (KeywordIs(card, "NAXIS1  ")) {
        if (const IntegerField axis = ParseInteger(NumericField(card)); axis.clean)
            facts.width = axis.value;
    } else if (KeywordIs(card, "NAXIS2  ")) {
        if (const IntegerField axis = ParseInteger(NumericField(card)); axis.clean)
            facts.height = axis.value;
    } else if (KeywordIs(card, "BZERO   ")) {
        buffer.BZero = ParseReal(NumericField(card));
    } else if (KeywordIs(card, "BSCALE  ")) {
        buffer.BScale = ParseReal(NumericField(card));
    } else if (KeywordIs(card, "DATE-OBS")) {
        ParseDateText(TextValue(card), facts.year, facts.month, facts.day);
    } else if (KeywordIs(card, "UT-START") || KeywordIs(card, "TIME-OBS")) {
        ParseTimeText(TextValue(card), facts.hour, facts.minute, facts.second);
    }
    return CardOutcome::Next;
}

// Reads the header blocks straight into the card area until the END card. False on a
// short block, a first card other than SIMPLE, or an unsupported BITPIX.
bool ReadHeader(BlockFile& file, Timgbuffer& buffer, HeaderFacts& facts)
{
    buffer.DataOffset = 0;
    buffer.BZero = 0.0;
    buffer.BScale = 1.0;
    bool endSeen = false;
    for (int block = 0; block < kHeaderBlocks && !endSeen; ++block) {
        char* cards = buffer.Header.data() + block * kFitsBlockSize;
        if (ReadBlockAt(kFitsBlockSize, cards, block * kFitsBlockSize, file) < kFitsBlockSize)
            return false;
        for (int j = 0; j < kCardsPerBlock && !endSeen; ++j) {
            buffer.CardIndex = block * kCardsPerBlock + j + 1;
            const char* card = cards + j * kCardLength;
            if (buffer.CardIndex == 1 && !KeywordIs(card, "SIMPLE  "))
                return false;
            const CardOutcome outcome = ApplyCard(card, buffer, facts);
            if (outcome == CardOutcome::Refused)
                return false;
            endSeen = outcome == CardOutcome::End;
        }
        buffer.DataOffset = (block + 1) * kFitsBlockSize;
    }
    return true;
}

// hours = hour + minute × (1/60) + second × (1/3600) in extended precision.
void SetObservationTime(Timgbuffer& buffer, const HeaderFacts& facts)
{
    const long double hours = static_cast<long double>(facts.hour) + facts.minute * (1.0L / 60.0L)
            + static_cast<long double>(facts.second) * (1.0L / 3600.0L);
    buffer.ObsJD = CalcJD(facts.day, facts.month, facts.year, static_cast<double>(hours));
    buffer.ObsText = std::to_string(facts.year) + "-" + std::to_string(facts.month) + "-"
            + std::to_string(facts.day) + " " + std::to_string(facts.hour) + ":"
            + std::to_string(facts.minute);
}

// Sizes the pixel memory from the header and reads the data unit into it in one call.
// Negative sizes and byte counts beyond the 32-bit range are refused before anything
// is applied to the buffer.
bool ReadData(BlockFile& file, Timgbuffer& buffer, const HeaderFacts& facts)
{
    if (facts.width < 0 || facts.height < 0 || facts.bytesPerPixel < 0)
        return false;
    const std::int64_t pixels = std::int64_t {facts.width} * facts.height;
    if (pixels > std::numeric_limits<std::int32_t>::max())
        return false;  // before the product can pass 64 bits
    const std::int64_t memoryBytes = pixels * (facts.bytesPerPixel == 0 ? 2 : facts.bytesPerPixel);
    if (memoryBytes > std::numeric_limits<std::int32_t>::max())
        return false;

    buffer.Width = facts.width;
    buffer.Height = facts.height;
    buffer.BytesPerPixel = facts.bytesPerPixel;
    if (pixels > 0)
        buffer.Allocate(facts.width, facts.height, facts.bytesPerPixel);
    SetObservationTime(buffer, facts);

    const auto byteCount = static_cast<std::int32_t>(pixels * facts.bytesPerPixel);
    return byteCount == 0 || ReadBlockAt(byteCount, buffer.Data.get(), buffer.DataOffset, file) >= byteCount;
}

// Byte order, zero offset and range as SwapByteOrder, AddOffset16 or AddOffset32 and
// ComputeRange would give them one after another, done one cache-sized block at a time:
// a single trip through memory for the three. For 2- and 4-byte pixels that all lie in
// memory allocated for them by this load (count > 0).
void SwapOffsetAndRangeByBlocks(Timgbuffer& buffer, std::int64_t count)
{
    constexpr std::int64_t kBlockBytes = 128 * 1024;
    const std::int32_t size = buffer.BytesPerPixel;
    const bool offset16 = size == 2 && buffer.BZero == 32768.0;
    const std::optional<std::uint32_t> amount32
            = size == 4 && buffer.BZero != 0.0 ? pixelpasses::Offset32Amount(buffer.BZero) : std::nullopt;
    // Unsigned 16-bit range: from 0 and 65535; signed: from the first pixel, which for a
    // non-empty image is the same as from the extremes of the type.
    std::int32_t high = offset16 ? 0 : std::numeric_limits<std::int32_t>::min();
    std::int32_t low = offset16 ? 65535 : std::numeric_limits<std::int32_t>::max();
    std::uint8_t* data = buffer.Data.get();
    for (std::int64_t first = 0; first < count; first += kBlockBytes / size) {
        const std::int64_t last = std::min(first + kBlockBytes / size, count);
        if (size == 2) {
            pixelpasses::SwapBytes16(data, first, last);
            if (offset16) {
                pixelpasses::AddClamped16(data, first, last, 32768);
                pixelpasses::WidenRange<std::uint16_t>(data, first, last, high, low);
            } else {
                pixelpasses::WidenRange<std::int16_t>(data, first, last, high, low);
            }
        } else {
            pixelpasses::SwapBytes32(data, first, last);
            if (amount32)
                pixelpasses::AddWrapped32(data, first, last, *amount32);
            pixelpasses::WidenRange<std::int32_t>(data, first, last, high, low);
        }
    }
    buffer.IsUnsigned = offset16;
    if (offset16)
        buffer.BZero = 0.0;
    buffer.MaxValue = high;
    buffer.MinValue = low;
}

// The same steps through the buffer's own operations, for 1-byte pixels, a pixel size
// still 0, and images without pixels.
void SwapOffsetAndRange(Timgbuffer& buffer)
{
    if (buffer.BytesPerPixel == 2 || buffer.BytesPerPixel == 4)
        buffer.SwapByteOrder();
    buffer.IsUnsigned = false;
    if (buffer.BytesPerPixel == 2 && buffer.BZero == 32768.0) {
        buffer.AddOffset16(32768);
        buffer.BZero = 0.0;
        buffer.IsUnsigned = true;
    } else if (buffer.BytesPerPixel == 4 && buffer.BZero != 0.0) {
        buffer.AddOffset32(buffer.BZero);
    }
    buffer.ComputeRange();
}

// Big-endian file values to host order, zero offset, range, and row 1 = last file row.
void PreparePixels(Timgbuffer& buffer)
{
    // Positive sizes here mean this load allocated exactly Width × Height pixels.
    const std::int64_t count
            = buffer.Width > 0 && buffer.Height > 0 ? std::int64_t {buffer.Width} * buffer.Height : 0;
    if (count > 0 && (buffer.BytesPerPixel == 2 || buffer.BytesPerPixel == 4))
        SwapOffsetAndRangeByBlocks(buffer, count);
    else
        SwapOffsetAndRange(buffer);
    buffer.FlipVertical();
}

}  // namespace

bool Timgbuffer::LoadFits(const std::string& fileName)
{
    FileName = fileName;
    BlockFile file;
    if (ProbeFile(file, FileName) != 0)
        return false;
    if (OpenForRead(file, kByteRecords) != 0)
        return false;
    HeaderFacts facts {Width, Height, BytesPerPixel};
    const bool read = ReadHeader(file, *this, facts) && ReadData(file, *this, facts);
    CloseBlockFile(file);
    if (!read)
        return false;
    PreparePixels(*this);
    return true;
}
