/*
 * Reports the screen's palette size from the primary screen's depth, unless a test has set an
 * override, which wins over every other check.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
std::optional<std::int32_t> overriddenSize;

// A screen of 8 bits per pixel is palette-indexed with 256 hardware entries.
constexpr int kPalettisedDepth = 8;
constexpr std::int32_t kPalettisedEntries = 256;
}  // namespace

std::int32_t ScreenPaletteSize()
{
    if (overriddenSize)
        return *overriddenSize;
    // Without a QGuiApplication there is no screen to ask, so command-line programs get 0.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || screen->depth() != kPalettisedDepth)
        return 0;
    return kPalettisedEntries;
}

void OverrideScreenPaletteSize(std::optional<std::int32_t> size) { overriddenSize = size; }
