#pragma once
// Pieces of the BMP import that stand on their own: the size check of a BMP file and
// the observation time taken from a file's modification time.
#include <cstdint>
#include <string>

#include "core/observationtime.h"

// True when the file is at least as long as its BMP header says its pixels need.
// Qt decodes a file cut off inside its pixels without complaint, so this is checked
// first. False for a file that cannot be read, is not a regular file (a FIFO, device
// or directory) or has no BMP header; a compression whose length the header cannot
// tell is left to the decoder.
bool BmpFileIsComplete(const std::string& fileName);

// A file's last modification in local time, in the 2-second steps of a DOS date-time
// stamp: odd seconds are truncated to even ones, as the stamp stores them, and the
// milliseconds are 0 (so the observation time leaves them out).
struct FileStamp {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
};

// False when the time cannot be read.
bool FileModificationStamp(const std::string& fileName, FileStamp& stamp);

// The stamp as the observation time's parts.
ObservationParts StampParts(const FileStamp& stamp);

// The observation text of the stamp: "Y-M-D h:m:s", plain decimal numbers without leading zeros.
std::string StampText(const FileStamp& stamp);
