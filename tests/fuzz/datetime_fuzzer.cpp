// ParseDateText and ParseTimeText on arbitrary texts, and the Julian date the FITS reader
// makes from what they leave in its variables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/astro1.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every field is at most four characters, so its value, whole or partial, is at most 9999.
bool FieldSized(std::int32_t value) { return std::abs(value) <= 9999; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    float second = 0.0f;
    const int dateResult = ParseDateText(text, year, month, day);
    const int timeResult = ParseTimeText(text, hour, minute, second);
    fuzz::Require((dateResult == 0 || dateResult == -1) && (timeResult == 0 || timeResult == -1),
                  "the parsers answer 0 or -1");
    // A two-digit year of the day/month/year form gains at most 2000.
    fuzz::Require(FieldSized(year) && FieldSized(month) && FieldSized(day) && FieldSized(hour)
                          && FieldSized(minute),
                  "date and time parts from short fields");
    const long double hours = static_cast<long double>(hour) + minute * (1.0L / 60.0L)
            + static_cast<long double>(second) * (1.0L / 3600.0L);
    const double jd = CalcJD(day, month, year, static_cast<double>(hours));
    (void)jd;
    return 0;
}
