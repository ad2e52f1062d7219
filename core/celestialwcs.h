#pragma once
// Sky positions of image pixels through wcslib. The header's primary world coordinate
// system is parsed once, when an image is loaded; each position asked for afterwards is
// one conversion. A header wcslib refuses, or one without celestial axes, gives no sky
// position and no message.
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>

enum class CelestialSystem {
    Equatorial,  // RA and DEC
    Galactic,    // GLON and GLAT
    Other,       // ecliptic, supergalactic, planetary...: shown by their axis names
};

struct CelestialAxes {
    CelestialSystem system = CelestialSystem::Other;
    std::string longitudeName;  // the axis type as wcslib names it: "RA", "GLON", "ELON", "HPLN"...
    std::string latitudeName;   // "DEC", "GLAT", "ELAT", "HPLT"...
    std::string longitudeType;  // the header's CTYPE of that axis: "RA---TAN-SIP", "GLON-CAR"...
    std::string latitudeType;
};

// Degrees: longitude in [0, 360), latitude in [-90, 90].
struct SkyPosition {
    double longitude = 0.0;
    double latitude = 0.0;
};

class CelestialWcs {
public:
    CelestialWcs();  // no sky positions
    // cards: header cards of 80 characters back to back; a part of a card at the end is
    // ignored, and so is everything after the first END card. Bytes other than printable
    // ASCII never reach wcslib.
    explicit CelestialWcs(std::string_view cards);
    // The same for cards held in parts (each of whole cards), read as one sequence.
    explicit CelestialWcs(std::span<const std::string_view> parts);
    ~CelestialWcs();
    CelestialWcs(CelestialWcs&& other) noexcept;
    CelestialWcs& operator=(CelestialWcs&& other) noexcept;

    bool HasSky() const { return parsed_ != nullptr; }
    // Empty names and types without sky positions.
    const CelestialAxes& Axes() const;
    // FITS pixel coordinates (1-based, pixel centres at integers; further pixel axes at 1).
    // Nothing when there is no celestial system, or the position has none (outside a
    // projection's boundary, or numbers wcslib cannot carry through).
    std::optional<SkyPosition> PixelToSky(double x, double y) const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
};
