#include "core/celestialwcs.h"

#include <wcs.h>
#include <wcsfix.h>
#include <wcshdr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "core/distortionrecords.h"
#include "core/imgbuffer.h"

namespace {

// Axis numbers of the WCS standard run to 99; wcslib accepts no higher index.
constexpr std::int64_t kMaxAxes = 99;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The integer that opens the value (from column 10, after blanks), as wcslib's scanf
// reads it whatever follows, is above kMaxAxes.
bool ExceedsAxisLimit(std::string_view card)
{
    std::size_t i = 9;
    while (i < card.size() && card[i] == ' ')
        ++i;
    if (i < card.size() && (card[i] == '+' || card[i] == '-'))
        ++i;
    std::int64_t value = 0;
    for (; i < card.size() && IsDigit(card[i]); ++i) {
        value = value * 10 + (card[i] - '0');
        if (value > kMaxAxes)
            return true;
    }
    return false;
}

// wcslib sizes square matrices by the NAXIS and WCSAXESa counts before any other check:
// a large count costs memory and time by its square, and from 46341 on the square
// overflows its int and it writes past what it allocated.
bool CountsAxes(std::string_view card)
{
    return CardKeyword(card) == "NAXIS   " || CardKeyword(card).starts_with("WCSAXES");
}

// The value of a NAXIS card that is a plain integer (as wcslib reads it), at most kMaxAxes.
std::optional<int> PlainAxisCount(std::string_view card)
{
    if (!HasValueIndicator(card) || ExceedsAxisLimit(card))
        return std::nullopt;
    std::size_t i = card.find_first_not_of(' ', 10);
    const bool negative = i != std::string_view::npos && card[i] == '-';
    if (i != std::string_view::npos && (card[i] == '+' || card[i] == '-'))
        ++i;
    int value = 0;
    const std::size_t firstDigit = i;
    for (; i < card.size() && IsDigit(card[i]); ++i)
        value = value * 10 + (card[i] - '0');
    if (i == firstDigit)
        return std::nullopt;
    if (!OnlyCommentFrom(card, i))
        return std::nullopt;
    return negative ? -value : value;
}

// The NAXIS card wcslib is given: at least 2. wcspih sizes the primary system by NAXIS
// and the highest axis number of its keywords, and its SIP and DSS translations write two
// axes whatever that size is (a lone "AMDX1" or "A_1_1" card makes it 1).
std::string AxisCountCard(int axes)
{
    std::string card = "NAXIS   = " + std::to_string(std::max(axes, 2));
    card.resize(kCardLength, ' ');
    return card;
}

// A value that opens a quoted string and does not close it in its card. wcslib's scanner
// lets a string run on through the line ends into the following cards and then copies
// it into a buffer of one card's length.
bool HasUnclosedString(std::string_view card) { return ClosingQuote(card) == std::string_view::npos; }

bool IsFieldCharacter(char c)
{
    return IsDigit(c) || c == '_' || c == '.' || std::isalpha(static_cast<unsigned char>(c));
}

// A DPja or DQia record other than 'FIELD: number'. After the number wcslib's scanner
// has no rule but the closing quote, and writes anything else to standard output.
bool HasMalformedRecord(std::string_view card)
{
    if ((card.substr(0, 2) != "DP" && card.substr(0, 2) != "DQ") || !IsDigit(card[2])
        || !HasValueIndicator(card))
        return false;
    std::size_t i = card.find_first_not_of(' ', 10);
    if (i == std::string_view::npos || card[i] != '\'')
        return false;  // not a record: wcslib refuses the card
    const std::size_t field = ++i;
    while (i < card.size() && IsFieldCharacter(card[i]))
        ++i;
    if (i == field || IsDigit(card[field]) || card[field] == '.' || i + 1 >= card.size() || card[i] != ':'
        || card[i + 1] != ' ')
        return true;
    const std::size_t end = RealNumberEnd(card, card.find_first_not_of(' ', i + 1));
    return end == std::string_view::npos || end >= card.size() || card[end] != '\'';
}

// The keywords of the SIP and DSS conventions that wcspih translates into distortion
// records. It commits to the translation on the keyword alone, and a value it then
// refuses leaves it writing into distortion data it never allocated: such a card
// must not reach it.
bool HasRefusedDistortionValue(std::string_view card)
{
    const std::string_view keyword = CardKeyword(card);
    const bool sip = (keyword.substr(0, 2) == "A_" || keyword.substr(0, 2) == "B_")
            ? IsDigit(keyword[2]) && keyword[3] == '_' && IsDigit(keyword[4]) && keyword.substr(5) == "   "
            : (keyword.substr(0, 3) == "AP_" || keyword.substr(0, 3) == "BP_") && IsDigit(keyword[3])
                    && keyword[4] == '_' && IsDigit(keyword[5]) && keyword.substr(6) == "  ";
    const bool amd = (keyword.substr(0, 4) == "AMDX" || keyword.substr(0, 4) == "AMDY") && keyword[4] >= '1'
            && keyword[4] <= '9'
            && (keyword.substr(5) == "   " || (IsDigit(keyword[5]) && keyword.substr(6) == "  "));
    constexpr std::string_view kDssReals[]
            = {"CNPIX1  ", "CNPIX2  ", "PPO3    ", "PPO6    ", "XPIXELSZ", "YPIXELSZ",
               "PLTRAH  ", "PLTRAM  ", "PLTRAS  ", "PLTDECD ", "PLTDECM ", "PLTDECS "};
    bool dssReal = false;
    for (const std::string_view name : kDssReals)
        dssReal = dssReal || keyword == name;
    if (sip || amd || dssReal)
        return !HasRealValue(card);
    return keyword == "PLTDECSN" && !HasStringValue(card);
}

// The cards as wcslib may see them: whole cards only, up to the first END card, bytes
// outside printable ASCII (which its scanner tables do not cover) as "?", and in place
// of the NAXIS cards one of AxisCountCard; cards with an undefined value and commentary
// cards left out. Nothing at all when an axis count is beyond what the WCS standard
// allows, a string value is not closed, or a distortion keyword's value or record is
// malformed. parts are read as one sequence of cards, each part of whole cards.
std::optional<std::string> CardsForWcslib(std::span<const std::string_view> parts)
{
    std::string text(kCardLength, ' ');  // room for the axis count card
    int axes = 2;
    for (const std::string_view cards : parts)
        for (std::size_t at = 0; at + kCardLength <= cards.size(); at += kCardLength) {
            std::string card(cards.substr(at, kCardLength));
            for (char& c : card)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                    c = '?';
            if ((CountsAxes(card) && ExceedsAxisLimit(card)) || HasUnclosedString(card)
                || HasRefusedDistortionValue(card) || HasMalformedRecord(card))
                return std::nullopt;
            // Commentary cards carry no world coordinates and wcslib passes over them: a long
            // header of them need not be scanned again.
            if (HasUndefinedValue(card) || IsCommentaryCard(card))
                continue;  // as if the keyword were not there
            if (CardKeyword(card) == "NAXIS   ") {
                axes = std::max(axes, PlainAxisCount(card).value_or(0));
                continue;
            }
            text += card;
            if (IsEndCard(card)) {
                text.replace(0, kCardLength, AxisCountCard(axes));
                return text;
            }
        }
    text.replace(0, kCardLength, AxisCountCard(axes));
    return text;
}

// The step of intermediate celestial coordinate `axis` per step along pixel axis `pixel`.
double Step(const wcsprm& wcs, int axis, int pixel)
{
    return wcs.cdelt[axis] * wcs.pc[axis * wcs.naxis + pixel];
}

// A celestial reference longitude is an angle of at most a turn either way; no pixel of a
// celestial axis spans more than a turn; and the image plane (pixel axes 1 and 2) maps
// onto a plane of the sky, not onto a line. Anything else (1e308, an overflowed product,
// a singular matrix) describes no sky. wcsset has already checked the reference latitude.
bool HasSaneCelestialScale(const wcsprm& wcs)
{
    if (!(std::abs(wcs.crval[wcs.lng]) <= 360.0))
        return false;
    for (const int axis : {wcs.lng, wcs.lat})
        for (int pixel = 0; pixel < wcs.naxis; ++pixel)
            if (!(std::abs(Step(wcs, axis, pixel)) <= 360.0))
                return false;
    const double diagonal = Step(wcs, wcs.lng, 0) * Step(wcs, wcs.lat, 1);
    const double crossed = Step(wcs, wcs.lng, 1) * Step(wcs, wcs.lat, 0);
    return std::abs(diagonal - crossed) > 1e-10 * (std::abs(diagonal) + std::abs(crossed));
}

std::string WithoutTrailingBlanks(const char* text)
{
    std::string trimmed(text);
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    return trimmed;
}

CelestialAxes AxesOf(const wcsprm& wcs)
{
    CelestialAxes axes;
    axes.longitudeName = WithoutTrailingBlanks(wcs.lngtyp);
    axes.latitudeName = WithoutTrailingBlanks(wcs.lattyp);
    axes.longitudeType = WithoutTrailingBlanks(wcs.ctype[wcs.lng]);
    axes.latitudeType = WithoutTrailingBlanks(wcs.ctype[wcs.lat]);
    if (axes.longitudeName == "RA" && axes.latitudeName == "DEC")
        axes.system = CelestialSystem::Equatorial;
    else if (axes.longitudeName == "GLON" && axes.latitudeName == "GLAT")
        axes.system = CelestialSystem::Galactic;
    return axes;
}

double NormalizedLongitude(double degrees)
{
    double longitude = std::fmod(degrees, 360.0);
    if (longitude < 0.0)
        longitude += 360.0;
    return longitude >= 360.0 ? 0.0 : longitude;  // a tiny negative value plus 360
}

}  // namespace

struct CelestialWcs::Parsed {
    Parsed() = default;
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    ~Parsed()
    {
        if (all != nullptr)
            wcsvfree(&count, &all);
    }

    int count = 0;
    wcsprm* all = nullptr;      // every representation wcspih found
    wcsprm* primary = nullptr;  // the one without an alternate code, set up
    CelestialAxes axes;
};

CelestialWcs::CelestialWcs() = default;
CelestialWcs::~CelestialWcs() = default;
CelestialWcs::CelestialWcs(CelestialWcs&& other) noexcept = default;
CelestialWcs& CelestialWcs::operator=(CelestialWcs&& other) noexcept = default;

CelestialWcs::CelestialWcs(std::string_view cards) : CelestialWcs(std::span(&cards, 1)) { }

CelestialWcs::CelestialWcs(std::span<const std::string_view> parts)
{
    if (parts.empty() || parts.front().size() < kCardLength)
        return;
    std::optional<std::string> text = CardsForWcslib(parts);
    if (!text)
        return;
    auto parsed = std::make_unique<Parsed>();
    int rejected = 0;
    // All informal extensions wcslib knows, as astropy.wcs admits them; no reports (ctrl 0).
    // A WCS keyword wcslib rejects (a malformed value, NaN) leaves the header's system
    // unknown: rather no position than one from a default in its place.
    if (wcspih(text->data(), static_cast<int>(text->size() / kCardLength), WCSHDR_all, 0, &rejected,
               &parsed->count, &parsed->all)
                != 0
        || rejected != 0)
        return;
    for (int i = 0; i < parsed->count && parsed->primary == nullptr; ++i)
        if (parsed->all[i].alt[0] == ' ')
            parsed->primary = parsed->all + i;
    if (parsed->primary == nullptr)
        return;
    // Of the repairs astropy.wcs makes by default, the two that decide whether wcsset can
    // work: CDi_ja rows left out, and unit spellings. (wcsset reads the old projection
    // names NCP and GLS by itself.) Not wcsfix as a whole: its celfix runs wcsset, and a
    // second wcsset after a failed one loses what the first allocated.
    cdfix(parsed->primary);
    unitfix(0, parsed->primary);
    if (!DistortionRecordsSafe(*parsed->primary) || wcsset(parsed->primary) != 0 || parsed->primary->lng < 0
        || parsed->primary->lat < 0 || !HasSaneCelestialScale(*parsed->primary))
        return;
    parsed->axes = AxesOf(*parsed->primary);
    parsed_ = std::move(parsed);
}

const CelestialAxes& CelestialWcs::Axes() const
{
    static const CelestialAxes kNone;
    return parsed_ ? parsed_->axes : kNone;
}

std::optional<SkyPosition> CelestialWcs::PixelToSky(double x, double y) const
{
    if (!parsed_ || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    wcsprm* wcs = parsed_->primary;
    const auto axes = static_cast<std::size_t>(wcs->naxis);
    std::vector<double> pixel(axes, 1.0), intermediate(axes), world(axes);
    pixel[0] = x;
    pixel[1] = y;
    double phi = 0.0;
    double theta = 0.0;
    int status = 0;
    if (wcsp2s(wcs, 1, wcs->naxis, pixel.data(), intermediate.data(), &phi, &theta, world.data(), &status)
                != 0
        || status != 0)
        return std::nullopt;
    const double longitude = world[static_cast<std::size_t>(wcs->lng)];
    const double latitude = world[static_cast<std::size_t>(wcs->lat)];
    if (!std::isfinite(longitude) || !(std::abs(latitude) <= 90.0))
        return std::nullopt;
    return SkyPosition {NormalizedLongitude(longitude), latitude};
}
