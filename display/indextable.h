#pragma once
// Display indices looked up in a table of every possible 8- or 16-bit pixel value's index.
#include <cstdint>
#include <vector>

// How the lookups are made: Fastest uses AVX-512 VBMI byte permutes for 8-bit pixels
// (64 pixels at a time, the table held in four registers) where the processor has them,
// scalar lookups otherwise; Scalar always looks up one pixel at a time.
enum class TableLookup { Fastest, Scalar };

// Writes table[pixel] for count pixels of pixelSize bytes (1, or 2 read as unsigned 16-bit
// in host order, aligned to 2) to out. table holds 256 entries for pixel size 1 and 65536
// for pixel size 2; anything else writes nothing.
void LookUpIndices(const std::vector<std::uint8_t>& table, const std::uint8_t* pixels, std::int64_t count,
                   std::int32_t pixelSize, std::uint8_t* out, TableLookup how = TableLookup::Fastest);
