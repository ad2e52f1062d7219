#pragma once
// The observation time, one rule for every reader: of a header, DATE-OBS gives the date,
// TIME-OBS or UT-START (the later card wins) the time, parts no card gives stay 0; a BMP
// file's comes from its modification time. One builder makes ObsJD and ObsText of either.
#include <cstdint>
#include <string>

#include "core/imgbuffer.h"

struct ObservationParts {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    float second = 0.0f;
};

// Takes the card into parts when it is DATE-OBS, TIME-OBS or UT-START; true when it was.
bool ApplyObservationCard(const char* card, ObservationParts& parts);

// Every card of cards (80 columns each, back to back) applied in order, up to END.
ObservationParts ObservationOfCards(const std::string& cards);

// How far ObsText goes: a header's time to the minute, a file's modification time to the
// second, as each has always been shown.
enum class ObsTextPrecision { Minute, Second };

// CalcJD of parts, the hours summed in extended precision.
double ObservationJD(const ObservationParts& parts);

// "Y-M-D h:m", or "Y-M-D h:m:s" with the whole seconds; plain decimal numbers without
// leading zeros.
std::string ObservationText(const ObservationParts& parts, ObsTextPrecision precision);

// ObsJD and ObsText of buffer from parts.
void SetObservationTime(Timgbuffer& buffer, const ObservationParts& parts,
                        ObsTextPrecision precision = ObsTextPrecision::Minute);
