/*
 * Gathers a FITS header's observation date and time into ObservationParts and turns the parts into
 * the buffer's Julian date and display text. ObservationOfCards walks the 80-column cards up to
 * END, handing each to ApplyObservationCard; SetObservationTime then fills ObsJD through
 * ObservationJD and ObsText through ObservationText from the same parts.
 */
#include "core/observationtime.h"

#include "core/headercard.h"
#include "support/astro1.h"

bool ApplyObservationCard(const char* card, ObservationParts& parts)
{
    if (KeywordIs(card, "DATE-OBS")) {
        ParseDateText(CardTextValue(card), parts.year, parts.month, parts.day);
        return true;
    }
    // Both keywords write the same three fields, so whichever of them comes later in the header
    // decides the time.
    if (KeywordIs(card, "UT-START") || KeywordIs(card, "TIME-OBS")) {
        ParseTimeText(CardTextValue(card), parts.hour, parts.minute, parts.second);
        return true;
    }
    return false;
}

ObservationParts ObservationOfCards(const std::string& cards)
{
    ObservationParts parts;
    // The loop stops at the last whole card, so trailing bytes shorter than a card are never read.
    for (std::size_t at = 0; at + kCardLength <= cards.size(); at += kCardLength) {
        const char* card = cards.data() + at;
        if (IsEndCard(std::string_view(card, kCardLength)))
            break;
        ApplyObservationCard(card, parts);
    }
    return parts;
}

// hours = hour + minute × (1/60) + second × (1/3600) in extended precision.
double ObservationJD(const ObservationParts& parts)
{
    const long double hours = static_cast<long double>(parts.hour) + parts.minute * (1.0L / 60.0L)
            + static_cast<long double>(parts.second) * (1.0L / 3600.0L);
    return CalcJD(parts.day, parts.month, parts.year, static_cast<double>(hours));
}

std::string ObservationText(const ObservationParts& parts, ObsTextPrecision precision)
{
    std::string text = std::to_string(parts.year) + "-" + std::to_string(parts.month) + "-"
            + std::to_string(parts.day) + " " + std::to_string(parts.hour) + ":"
            + std::to_string(parts.minute);
    if (precision == ObsTextPrecision::Second)
        text += ":" + std::to_string(static_cast<std::int32_t>(parts.second));
    return text;
}

void SetObservationTime(Timgbuffer& buffer, const ObservationParts& parts, ObsTextPrecision precision)
{
    buffer.ObsJD = ObservationJD(parts);
    buffer.ObsText = ObservationText(parts, precision);
}
