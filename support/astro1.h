#pragma once
// Modified Julian and Julian dates, and the date and time texts of FITS headers.
#include <cstdint>
#include <string>

// MJD of a calendar date (Julian calendar up to 1582-10-04, Gregorian after) plus hours.
double CalcMJD(std::int32_t day, std::int32_t month, std::int32_t year, double hours);
// CalcMJD + 2400000.5.
double CalcJD(std::int32_t day, std::int32_t month, std::int32_t year, double hours);

// "YYYY-MM-DD..." or "DD/MM/YY". 0 when understood, -1 otherwise; outputs are written
// field by field as they are converted, a failing field with its partial value.
int ParseDateText(const std::string& text, std::int32_t& year, std::int32_t& month, std::int32_t& day);
// "HH:MM:SS[.fff]". 0 when understood, -1 otherwise; outputs written as ParseDateText does.
int ParseTimeText(const std::string& text, std::int32_t& hours, std::int32_t& minutes, float& seconds);
