#pragma once
// The observation time of a header, one rule for every FITS reader: DATE-OBS gives the
// date, TIME-OBS or UT-START (the later card wins) the time; parts no card gives stay 0.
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

// ObsJD and ObsText of buffer from parts.
void SetObservationTime(Timgbuffer& buffer, const ObservationParts& parts);
