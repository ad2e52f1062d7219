// Sky positions through wcslib against astropy.wcs (expected.json of tests/data/readout),
// the card text handed over, and headers that must give no sky position.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/celestialwcs.h"
#include "core/imgbuffer.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/readoutfixtures.h"

namespace {

constexpr double kDegreesTolerance = 1e-6;

// Turns each text into one card with Card and joins them in order, with no END added. An empty
// list gives an empty string. Slicing by kCardLength further down relies on every card having that
// length.
std::string Cards(const std::vector<std::string>& texts)
{
    std::string cards;
    for (const std::string& text : texts)
        cards += Card(text);
    return cards;
}

// An RA/DEC gnomonic system whose reference pixel (10, 10) lies at RA 150, Dec 20.
std::vector<std::string> TanCards()
{
    // The order is relied on elsewhere. CTYPE1 and CTYPE2 sit at indices 3 and 4, which
    // AxisNamesAndSystems overwrites by position. CDELT2 is last, which the cut-view check drops
    // with pop_back. There are eleven cards in all.
    return {"SIMPLE  =                    T", "BITPIX  =                   16",
            "NAXIS   =                    2", "CTYPE1  = 'RA---TAN'",
            "CTYPE2  = 'DEC--TAN'",           "CRVAL1  =                150.0",
            "CRVAL2  =                 20.0", "CRPIX1  =                 10.0",
            "CRPIX2  =                 10.0", "CDELT1  =               -0.001",
            "CDELT2  =                0.001"};
}

// Takes the cards by value, so the caller's list is left as it was. The extra cards go after all
// existing ones.
std::vector<std::string> With(std::vector<std::string> cards, const std::vector<std::string>& more)
{
    cards.insert(cards.end(), more.begin(), more.end());
    return cards;
}

// Only this helper closes a list with END. Cards alone gives a header without one, which the
// card-text test uses on purpose.
std::string WithEnd(const std::vector<std::string>& cards) { return Cards(With(cards, {"END"})); }

// Every fixture with a celestial WCS, at its corners, its middle and between pixel
// centres; the header is the card area as LoadFits left it.
TEST(CelestialWcs, PositionsMatchAstropy)
{
    // Asserting a non-empty table keeps the loop from passing with no fixtures read at all.
    const QJsonObject table = ReadoutFixtures();
    ASSERT_FALSE(table.isEmpty());
    int withSky = 0;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string name = it.key().toStdString();
        SCOPED_TRACE(name);
        Timgbuffer buffer;
        ASSERT_TRUE(buffer.LoadFits(ReadoutFixturePath(name)));
        // The system is built from the buffer's card area exactly as LoadFits left it, not from
        // the file again.
        const CelestialWcs wcs(buffer.HeaderCards());
        const QJsonValue sky = it->toObject()["sky"];
        // astropy's table gives the sky object only where it found a celestial WCS, so HasSky must
        // agree both ways. A header without one must also refuse a pixel.
        ASSERT_EQ(wcs.HasSky(), sky.isObject());
        if (!sky.isObject()) {
            EXPECT_FALSE(wcs.PixelToSky(1, 1));
            continue;
        }
        ++withSky;
        EXPECT_EQ(wcs.Axes().longitudeType, sky["lonType"].toString().toStdString());
        EXPECT_EQ(wcs.Axes().latitudeType, sky["latType"].toString().toStdString());
        for (const QJsonValue& point : sky["points"].toArray()) {
            const double x = point["x"].toDouble();
            const double y = point["y"].toDouble();
            const std::optional<SkyPosition> position = wcs.PixelToSky(x, y);
            ASSERT_TRUE(position) << x << ", " << y;
            EXPECT_TRUE(SameLongitude(position->longitude, point["lon"].toDouble(), kDegreesTolerance))
                    << x << ", " << y << ": " << position->longitude;
            EXPECT_NEAR(position->latitude, point["lat"].toDouble(), kDegreesTolerance) << x << ", " << y;
            // Besides matching astropy, every longitude must be normalised into the half-open
            // range from 0 up to but not including 360.
            EXPECT_GE(position->longitude, 0.0);
            EXPECT_LT(position->longitude, 360.0);
        }
    }
    // The listed kinds add up to 5 + 1 + 1 + 1 + 1 + 1 + 2 = 12. The count catches a fixture that
    // silently stops yielding a sky, which the loop alone would skip.
    EXPECT_EQ(withSky, 12);  // five projections, swapped axes, galactic, ecliptic, CD, PC, two SIP
}

TEST(CelestialWcs, AxisNamesAndSystems)
{
    struct Case {
        std::string lon, lat;
        CelestialSystem system;
        std::string lonName, latName;
    };
    // Only RA/DEC maps to Equatorial and only GLON/GLAT to Galactic. Every other celestial pair,
    // ecliptic included, is reported as Other but still keeps its names.
    const Case cases[] = {
            {"RA---TAN", "DEC--TAN", CelestialSystem::Equatorial, "RA", "DEC"},
            {"GLON-TAN", "GLAT-TAN", CelestialSystem::Galactic, "GLON", "GLAT"},
            {"ELON-TAN", "ELAT-TAN", CelestialSystem::Other, "ELON", "ELAT"},
            {"SLON-TAN", "SLAT-TAN", CelestialSystem::Other, "SLON", "SLAT"},
            {"HPLN-TAN", "HPLT-TAN", CelestialSystem::Other, "HPLN", "HPLT"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cards = TanCards();
        // Overwrites by index, relying on CTYPE1 and CTYPE2 being the fourth and fifth cards of
        // TanCards.
        cards[3] = "CTYPE1  = '" + c.lon + "'";
        cards[4] = "CTYPE2  = '" + c.lat + "'";
        const CelestialWcs wcs(WithEnd(cards));
        ASSERT_TRUE(wcs.HasSky()) << c.lon;
        EXPECT_EQ(wcs.Axes().system, c.system) << c.lon;
        EXPECT_EQ(wcs.Axes().longitudeName, c.lonName);
        EXPECT_EQ(wcs.Axes().latitudeName, c.latName);
        // The type keeps the whole CTYPE value with its projection code, for example RA---TAN. The
        // name is only the axis part, for example RA.
        EXPECT_EQ(wcs.Axes().longitudeType, c.lon);
    }
}

// The reference pixel is the reference value; and the same card text in any of the ways
// a caller may hand it over gives the same system.
TEST(CelestialWcs, CardTextUpToEndInWholeCards)
{
    const std::string plain = WithEnd(TanCards());
    const std::optional<SkyPosition> reference = CelestialWcs(plain).PixelToSky(10, 10);
    ASSERT_TRUE(reference);
    // At the reference pixel the projection adds no offset, so the result must be CRVAL itself to
    // 1e-12 degrees.
    EXPECT_NEAR(reference->longitude, 150.0, 1e-12);
    EXPECT_NEAR(reference->latitude, 20.0, 1e-12);

    const std::optional<SkyPosition> corner = CelestialWcs(plain).PixelToSky(1, 1);
    ASSERT_TRUE(corner);
    // Four variants that must change nothing. The first is a whole card after END that would move
    // CRVAL1 to 10. The second is an incomplete card after END. The third has no END at all. The
    // fourth has twenty blank cards after END.
    const std::string afterEnd = plain + Card("CRVAL1  =                 10.0");
    const std::string partialCard = plain + "CRVAL1  =                 10.0";
    const std::string withoutEnd = Cards(TanCards());
    const std::string blankArea = plain + std::string(kCardLength * 20, ' ');
    // EXPECT_EQ rather than NEAR, so each variant must give bit-for-bit the same position as the
    // plain header.
    for (const std::string& cards : {afterEnd, partialCard, withoutEnd, blankArea}) {
        const std::optional<SkyPosition> same = CelestialWcs(cards).PixelToSky(1, 1);
        ASSERT_TRUE(same) << cards.size();
        EXPECT_EQ(same->longitude, corner->longitude);
        EXPECT_EQ(same->latitude, corner->latitude);
    }
    // A view that stops inside a card leaves that card out: here the last, CDELT2.
    const std::string_view cut(plain.data(), kCardLength * TanCards().size() - 1);
    std::vector<std::string> withoutCdelt2 = TanCards();
    withoutCdelt2.pop_back();
    // Pixel (10, 11) is one row above the reference. With CDELT2 0.001 the latitude is about
    // 20.001. Without it the row step becomes a whole degree and the latitude about 21, so the gap
    // is near 1, well over 0.5.
    const std::optional<SkyPosition> fromCut = CelestialWcs(cut).PixelToSky(10, 11);
    const std::optional<SkyPosition> fromShorter = CelestialWcs(WithEnd(withoutCdelt2)).PixelToSky(10, 11);
    const std::optional<SkyPosition> fromAll = CelestialWcs(plain).PixelToSky(10, 11);
    ASSERT_TRUE(fromCut && fromShorter && fromAll);
    EXPECT_EQ(fromCut->latitude, fromShorter->latitude);
    EXPECT_GT(std::abs(fromCut->latitude - fromAll->latitude), 0.5);  // CDELT2 1 instead of 0.001
}

}  // namespace

namespace {

// Replaces every card whose text starts with the keyword. If none does, the list comes back
// unchanged. A trailing space in the keyword, as in "NAXIS ", keeps it from also matching NAXIS1
// or NAXIS2.
std::vector<std::string> Replaced(std::vector<std::string> cards, const std::string& keyword,
                                  const std::string& card)
{
    for (std::string& existing : cards)
        if (existing.compare(0, keyword.size(), keyword) == 0)
            existing = card;
    return cards;
}

std::vector<std::string> ManyPvCards()
{
    std::vector<std::string> cards = Replaced(Replaced(TanCards(), "CTYPE1", "CTYPE1  = 'RA---ZPN'"),
                                              "CTYPE2", "CTYPE2  = 'DEC--ZPN'");
    // The padding puts "= " right after an eight-character keyword field. For example, PV2_5 gets
    // 3 spaces, PV2_42 gets 2, and PV2_998 gets 1, each making 8 characters.
    for (int m = 0; m < 999; ++m)
        cards.push_back("PV2_" + std::to_string(m)
                        + std::string(m < 10            ? 3
                                              : m < 100 ? 2
                                                        : 1,
                                      ' ')
                        + "= " + (m % 2 == 0 ? "1.0E300" : "-1.0E300"));
    return cards;
}

std::string RandomBytes(std::size_t count, bool printable, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, so a failing case can be repeated.
    std::mt19937 random(seed);
    std::string bytes(count, ' ');
    for (char& c : bytes)
        c = static_cast<char>(printable ? 0x20 + random() % 95 : random() % 256);
    return bytes;
}

struct HostileCase {
    std::string name;
    std::string cards;
};

// gtest prints the case's name instead of its header bytes, which may hold NULs and control bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Every case must leave the system without a sky, and without any output, no matter which part of
// the header is damaged.
std::vector<HostileCase> HostileCases()
{
    const std::vector<std::string> tan = TanCards();
    return {
            {"NAXIS 65536", WithEnd(Replaced(tan, "NAXIS ", "NAXIS   =                65536"))},
            {"NAXIS 20000 with a comment",
             WithEnd(Replaced(tan, "NAXIS ", "NAXIS   =                20000 / axes"))},
            {"NAXIS 65536 with trailing text", WithEnd(Replaced(tan, "NAXIS ", "NAXIS   = 65536 axes"))},
            {"WCSAXES 65536", WithEnd(With(tan, {"WCSAXES =                65536"}))},
            {"WCSAXESA 99999999999", WithEnd(With(tan, {"WCSAXESA=          99999999999"}))},
            {"NaN CRVAL", WithEnd(Replaced(tan, "CRVAL1", "CRVAL1  =                  NaN"))},
            {"NUL in a value",
             WithEnd(Replaced(tan, "CRVAL1", std::string("CRVAL1  =                150\0.0", 30)))},
            {"1e308 CRVAL1", WithEnd(Replaced(tan, "CRVAL1", "CRVAL1  =              1.0E308"))},
            {"1e308 CRVAL2", WithEnd(Replaced(tan, "CRVAL2", "CRVAL2  =              1.0E308"))},
            {"1e308 CDELT1", WithEnd(Replaced(tan, "CDELT1", "CDELT1  =              1.0E308"))},
            {"-1e308 CDELT2", WithEnd(Replaced(tan, "CDELT2", "CDELT2  =             -1.0E308"))},
            {"zero CDELT", WithEnd(Replaced(tan, "CDELT1", "CDELT1  =                  0.0"))},
            {"singular CD matrix",
             WithEnd(With(tan,
                          {"CD1_1   = 0.001", "CD1_2   = 0.002", "CD2_1   = 0.002", "CD2_2   = 0.004"}))},
            {"SIP on a singular CD matrix",
             WithEnd(With(
                     tan,
                     {"CD1_1   = -0.01", "CD1_2   = -2E-05", "B_2_0   = -0.00015", "B_0_2   = 0.0001"}))},
            {"unknown projection",
             WithEnd(Replaced(Replaced(tan, "CTYPE1", "CTYPE1  = 'RA---XYZ'"), "CTYPE2",
                              "CTYPE2  = 'DEC--XYZ'"))},
            {"two projections", WithEnd(Replaced(tan, "CTYPE2", "CTYPE2  = 'DEC--SIN'"))},
            {"one celestial axis", WithEnd(Replaced(tan, "CTYPE2", "CTYPE2  = 'FREQ'"))},
            {"999 PV cards", WithEnd(ManyPvCards())},
            // wcslib would read the string on into the next cards, past its string buffer.
            {"unclosed string",
             WithEnd(With(Replaced(tan, "CTYPE1", "CTYPE1  = 'RA---TAN"),
                          {"CUNIT1  = 'deg'", "CUNIT2  = 'deg'"}))},
            {"undefined CTYPE1 before a card that opens a string",
             WithEnd({"CTYPE1  =", "'RA-TAB''RA-", "PS1_0\x01    = 'WCS-TAB'", "PS1_1  = 'COORDS'",
                      "PV1_3   = 1"})},
            {"unclosed string ending in a doubled quote",
             WithEnd(With(Replaced(tan, "CTYPE1", "CTYPE1  = 'RA---TAN''"), {"CUNIT1  = 'deg'"}))},
            {"unclosed record",
             WithEnd(With(tan, {"CPDIS1  = 'SIP'", "DP1     = 'NAXES: 2", "CUNIT1  = 'deg'"}))},
            // wcspih commits to the SIP or DSS translation on the keyword and then writes into
            // distortion data it never allocated for a value it refuses.
            {"malformed SIP coefficient", WithEnd(With(tan, {"A_1_1   = x"}))},
            {"SIP coefficient with an incomplete exponent", WithEnd(With(tan, {"BP_1_0  = 1.0E"}))},
            {"SIP coefficient with text after it", WithEnd(With(tan, {"B_9_9   = +.5D3 x"}))},
            {"malformed plate coefficient", WithEnd(With(tan, {"AMDY12  = x"}))},
            {"malformed plate centre", WithEnd(With(tan, {"PLTRAH  = ''"}))},
            {"malformed plate declination sign", WithEnd(With(tan, {"PLTDECSN= x"}))},
            // Alone, these make wcspih size the system for one axis and then write two.
            {"a lone plate coefficient", WithEnd({"AMDX1   = 5"})},
            {"a lone SIP coefficient", WithEnd({"A_1_1   = 0.001"})},
            // After a record's number wcslib writes everything up to the quote to standard output.
            {"distortion record with text after its number",
             WithEnd(With(tan, {"CPDIS1  = 'Polynomial'", "DP1     = 'NAXES: 2x'"}))},
            {"distortion record without a field", WithEnd(With(tan, {"DP1     = ': 2'"}))},
            // wcslib trusts the indices in a distortion record's name and writes where they point.
            {"distortion scale record without an axis index",
             WithEnd(With(tan, {"DP1     = 'NTERMS: 1'", "DP1     = 'SCALE.TERM.1.VAR.1: 2'"}))},
            {"distortion scale of an axis the header does not have",
             WithEnd(With(tan,
                          {"CPDIS1  = 'Polynomial'", "DP1     = 'NAXES: 2'", "DP1     = 'NTERMS: 1'",
                           "DP1     = 'TERM.1.VAR.1: 1.0'", "DP1     = 'SCALE.5: 2.0'"}))},
            {"distortion axis map onto an axis the header does not have",
             WithEnd(With(tan,
                          {"CPDIS1  = 'Polynomial'", "DP1     = 'NAXES: 2'", "DP1     = 'AXIS.1: 7'",
                           "DP1     = 'NTERMS: 1'", "DP1     = 'TERM.1.VAR.1: 1.0'"}))},
            {"polynomial term in a variable past the distortion's variables",
             WithEnd(With(tan,
                          {"CPDIS1  = 'Polynomial'", "DP1     = 'NAXES: 1'", "DP1     = 'NTERMS: 1'",
                           "DP1     = 'TERM.1.VAR.2: 1.0'"}))},
            {"polynomial of 2^31 - 1 terms",
             WithEnd(With(tan,
                          {"CPDIS1  = 'Polynomial'", "DP1     = 'NAXES: 2'", "DP1     = 'NTERMS: 2147483647'",
                           "DP1     = 'TERM.1.VAR.1: 1.0'"}))},
            // wcslib's translation to TPD writes a constant polynomial into an empty array.
            {"polynomial of constant terms only",
             WithEnd(With(tan,
                          {"CPDIS1  = 'Polynomial'", "DP1     = 'NAXES: 2'", "DP1     = 'NTERMS: 1'",
                           "DP1     = 'TERM.1.COEFF: 0.5'"}))},
            {"random bytes", RandomBytes(kHeaderSize, false, 1)},
            {"random text", RandomBytes(kHeaderSize, true, 2)},
    };
}

class HostileHeader : public ::testing::TestWithParam<HostileCase> { };

TEST_P(HostileHeader, GivesNoSkyPositionAndPrintsNothing)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const CelestialWcs wcs(GetParam().cards);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(wcs.HasSky());
    // The points include the reference pixel, which a sound TAN header would map, and one far
    // outside any image. No point may give a position.
    for (const auto& [x, y] : {std::pair {1.0, 1.0}, std::pair {10.0, 10.0}, std::pair {1e9, -1e9}})
        EXPECT_FALSE(wcs.PixelToSky(x, y)) << x << ", " << y;
    // An empty type shows that no partial axis description is kept from the refused header.
    EXPECT_EQ(wcs.Axes().longitudeType, "");
}

// No name generator is given, so the cases are numbered. PrintTo supplies their names in failure
// messages.
INSTANTIATE_TEST_SUITE_P(Cases, HostileHeader, ::testing::ValuesIn(HostileCases()));

// A distortion whose records are all in range is applied: a polynomial correction of
// 0.5 x moves pixel (2, 1) to where pixel (3, 1) lies without it.
TEST(CelestialWcs, PolynomialDistortionIsApplied)
{
    const std::vector<std::string> tan = TanCards();
    // The undistorted position of pixel (3, 1) is the target. The distortion below has offset 0
    // and scale 1, so it acts on x as it stands: 2 + 0.5 × 2 = 3.
    const std::optional<SkyPosition> plain = CelestialWcs(WithEnd(tan)).PixelToSky(3, 1);
    const CelestialWcs distorted(WithEnd(With(
            tan,
            {"CPDIS1  = 'Polynomial'", "DP1     = 'NAXES: 2'", "DP1     = 'AXIS.1: 1'",
             "DP1     = 'AXIS.2: 2'", "DP1     = 'OFFSET.1: 0.0'", "DP1     = 'SCALE.1: 1.0'",
             "DP1     = 'NTERMS: 1'", "DP1     = 'TERM.1.COEFF: 0.5'", "DP1     = 'TERM.1.VAR.1: 1.0'"})));
    const std::optional<SkyPosition> moved = distorted.PixelToSky(2, 1);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->longitude, plain->longitude, 1e-12);
    EXPECT_NEAR(moved->latitude, plain->latitude, 1e-12);
}

// Cards held in parts (as the image buffer keeps a long header) read as one sequence, up
// to the first END in whichever part it stands.
TEST(CelestialWcs, CardsInPartsReadAsOne)
{
    const std::string whole = WithEnd(TanCards());
    const std::optional<SkyPosition> plain = CelestialWcs(whole).PixelToSky(1, 1);
    ASSERT_TRUE(plain);
    const std::string_view text = whole;
    const std::string afterEnd = Cards({"CRVAL1  =                  1.0"});
    // The first part holds four cards, SIMPLE through CTYPE1. The second part holds the rest with
    // END, so the join falls on a card boundary.
    const std::string_view split[] = {text.substr(0, 4 * kCardLength), text.substr(4 * kCardLength)};
    // END already stands in the first part. The second part's CRVAL1 of 1 would move the position,
    // so it must be ignored.
    const std::string_view endFirst[] = {text, afterEnd};
    for (const auto& parts :
         {std::span<const std::string_view>(split), std::span<const std::string_view>(endFirst)}) {
        const std::optional<SkyPosition> position = CelestialWcs(parts).PixelToSky(1, 1);
        ASSERT_TRUE(position);
        EXPECT_EQ(position->longitude, plain->longitude);
        EXPECT_EQ(position->latitude, plain->latitude);
    }
}

// Oddities that leave the WCS keywords as they were give the plain header's positions.
TEST(CelestialWcs, OddButValidHeadersKeepTheirSky)
{
    const std::vector<std::string> tan = TanCards();
    const std::optional<SkyPosition> plain = CelestialWcs(WithEnd(tan)).PixelToSky(1, 1);
    ASSERT_TRUE(plain);
    // Each header here differs from the plain one only outside its WCS values. Comments, undefined
    // or commentary cards, axis counts, and trailing text must all leave the sky as it was.
    const HostileCase cases[] = {
            {"Latin-1 and control bytes in a comment",
             WithEnd(Replaced(tan, "CTYPE1", "CTYPE1  = 'RA---TAN' / Rektaszension \xE4\x01\xFF"))},
            {"a cube", WithEnd(Replaced(tan, "NAXIS ", "NAXIS   =                    3"))},
            {"undefined values", WithEnd(With(tan, {"DATE-OBS=", "LONPOLE =", "OBJECT  =   "}))},
            {"one axis", WithEnd(Replaced(tan, "NAXIS ", "NAXIS   =                    1"))},
            {"a malformed axis count", WithEnd(Replaced(tan, "NAXIS ", "NAXIS   =                 50.5"))},
            {"32 axes (wcsset takes no more)",
             WithEnd(Replaced(tan, "NAXIS ", "NAXIS   =                   32"))},
            {"random text cards after the WCS", Cards(tan) + RandomBytes(kCardLength * 100, true, 3)},
            {"quotes in comments and doubled in strings",
             WithEnd(With(Replaced(tan, "CRVAL1", "CRVAL1  =                150.0 / the object's centre"),
                          {"OBJECT  = 'it''s' / a 'quoted' comment", "CUNIT1  = 'deg'"}))},
            {"SIP keywords of unusual but valid form",
             WithEnd(With(tan, {"A_1_1   =               +.5E-30 / tiny", "B_0_2   = 0.", "A_10_1  = x"}))},
            {"commentary cards holding WCS-like text",
             WithEnd(With(tan,
                          {"HISTORY CRVAL1  =                 99.0", "COMMENT CTYPE1  = 'GLON-CAR'",
                           "        CRPIX1  =                  1.0"}))},
            {"-SIP without coefficients",
             WithEnd(Replaced(Replaced(tan, "CTYPE1", "CTYPE1  = 'RA---TAN-SIP'"), "CTYPE2",
                              "CTYPE2  = 'DEC--TAN-SIP'"))},
    };
    for (const HostileCase& c : cases) {
        // Exact equality again, so no oddity may shift a WCS value even slightly while the header
        // is read.
        const std::optional<SkyPosition> position = CelestialWcs(c.cards).PixelToSky(1, 1);
        ASSERT_TRUE(position) << c.name;
        EXPECT_EQ(position->longitude, plain->longitude) << c.name;
        EXPECT_EQ(position->latitude, plain->latitude) << c.name;
    }
}

}  // namespace
