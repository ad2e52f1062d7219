#pragma once
// What the fuzz targets share: a private scratch folder for the files they hand to the
// readers, checks that abort (so that libFuzzer keeps the input), and the rendering of
// whatever a reader loaded at a few levels, as the viewer would show it.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/imgbuffer.h"

namespace fuzz {

// This process's scratch folder, ending in "/"; removed with its files at exit.
const std::string& ScratchDir();

// Writes bytes to name inside the scratch folder and returns the file's full path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// Aborts with a message naming what when the check fails.
void Require(bool holds, const char* what);
// Aborts when fault (a description of what is wrong) is not empty.
void RequireNoFault(const std::string& fault, const char* what);

// Checks buffer and renders it with TBitmap256::Render on a 128- or 256-level screen,
// at one pair of robustness::LevelPairsToCheck chosen by selector, the scroll-bar
// positions chosen by it too. Checks the picture.
void CheckAndRender(const Timgbuffer& buffer, std::uint32_t selector);

// Every automatic contrast choice on buffer (zscale in the row order selector picks), and
// every stretch between the zscale levels into index rows. Checks that the levels lie
// between the smallest and the largest pixel value in the units the display reads them
// in, or are both 0 when there are no readable pixels; that the histogram counts every
// pixel; and that no index exceeds the top index.
void CheckAutoLevelsAndStretches(const Timgbuffer& buffer, std::uint32_t selector);

// A number taken from the input's bytes, to choose variations reproducibly.
std::uint32_t Selector(std::string_view bytes);

}  // namespace fuzz
