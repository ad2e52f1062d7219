#pragma once
// Byte builders for broken inputs, and the checks every robustness test makes after a
// load: the buffer describes only memory it holds, and a rendering of it is sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/imgbuffer.h"

namespace robustness {

// A good 16-bit image of width × height pixels (value = 7 × column + row), header in one block.
std::string GoodFits(int width, int height);

// Renders buffer at the level pairs of LevelPairsToCheck (scroll-bar positions 10 and 90)
// on both kinds of screen and checks each picture, after checking that the buffer
// describes only memory it holds. Images of more than 32 Mi pixels are only checked, not
// rendered (the memory tests render large ones).
void ExpectSoundBufferAndRendering(const Timgbuffer& buffer);

// Runs work on a thread of its own and waits for it at most limit. When it is still
// running then, opens fifo for writing (releasing a reader that waits for a writer),
// waits for the work to end and returns false.
bool FinishesWithin(std::chrono::seconds limit, const std::function<void()>& work, const std::string& fifo);

}  // namespace robustness
