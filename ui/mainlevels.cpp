// The main window's levels: the scroll bars' rule, the levels set directly (an automatic
// choice, levels typed, a drag in the histogram) and the labels that show the levels in use.
#include <QAction>
#include <QScrollBar>
#include <QSignalBlocker>

#include "core/levelunits.h"
#include "ui/fitsmain1.h"
#include "ui/levelsentry.h"

DisplayLevels TMainform::Getlevels()
{
    const DisplayLevels levels
            = LevelsFromPositions(document_.Image().MaxValue, panel_.lower->value(), panel_.upper->value());
    ShowHeldLevels(levels);
    return levels;
}

// An integer image's levels are held values; where BSCALE and BZERO make them other
// values, the labels show them in the readout's physical units, the held value as a tooltip.
void TMainform::ShowHeldLevels(DisplayLevels levels)
{
    const std::optional<PixelScaling>& scaling = document_.Scaling();
    for (const auto& [label, held] :
         {std::pair {panel_.lowerLevel, levels.lower}, std::pair {panel_.upperLevel, levels.upper}}) {
        const double physical = scaling ? PhysicalLevel(*scaling, held) : held;
        if (physical == held)
            ShowLevel(label, held);
        else
            ShowScaledLevel(label, physical, held);
    }
}

// The levels of the bars' positions, in the units of the pixels.
PhysicalLevels TMainform::BarLevels()
{
    const Timgbuffer& image = document_.Image();
    if (image.Format != PixelFormat::Integer)
        return PhysicalLevelsFromPositions(image.FloatMinValue, image.FloatMaxValue, panel_.lower->value(),
                                           panel_.upper->value());
    const DisplayLevels levels
            = LevelsFromPositions(image.MaxValue, panel_.lower->value(), panel_.upper->value());
    return {double(levels.lower), double(levels.upper)};
}

// A value changed by the user (the levels setting the bars block their signals). After
// levels set directly the bar moved sets its own level and the other stays; else the
// bars rule as they always do.
void TMainform::UpperscrollbarChange()
{
    if (view_.chosenLevels)
        view_.chosenLevels->upper = BarLevels().upper;
    if (document_.HasImage())
        ShowCurrentImage();
}

void TMainform::LowerScrollBarChange()
{
    if (view_.chosenLevels)
        view_.chosenLevels->lower = BarLevels().lower;
    if (document_.HasImage())
        ShowCurrentImage();
}

void TMainform::AutoContrastClick(AutoContrast choice)
{
    view_.lastAutoChoice = choice;
    ChooseLevels(document_.AutomaticLevelsInUnits(choice));
    if (contrastMenu_.applyOnLoad->isChecked())  // the choice is kept only to be repeated
        SavePreferences();
}

void TMainform::SetLevels(DisplayLevels levels)
{
    if (!document_.HasImage())
        return;
    // Levels in whole numbers are an integer image's; a float image keeps the bars' rule,
    // at the positions nearest them.
    if (document_.Image().Format == PixelFormat::Integer)
        view_.chosenLevels = PhysicalLevels {double(levels.lower), double(levels.upper)};
    MoveScrollBarsTo(NearestPositions(document_.Image().MaxValue, levels));
    ShowCurrentImage();
}

void TMainform::SetPhysicalLevels(PhysicalLevels levels)
{
    if (!document_.HasImage())
        return;
    if (document_.Image().Format == PixelFormat::Integer) {
        ChooseLevels(levels);
        return;
    }
    view_.chosenLevels = levels;  // a float image's bars stay where they are
    ShowCurrentImage();
}

void TMainform::ChooseLevels(PhysicalLevels levels)
{
    if (!document_.HasImage())
        return;
    HoldLevels(levels);
    ShowCurrentImage();
}

void TMainform::HoldLevels(PhysicalLevels levels)
{
    view_.chosenLevels = levels;
    const Timgbuffer& image = document_.Image();
    MoveScrollBarsTo(image.Format == PixelFormat::Integer
                             ? NearestPositions(image.MaxValue,
                                                {IntegerLevel(levels.lower), IntegerLevel(levels.upper)})
                             : NearestPhysicalPositions(image.FloatMinValue, image.FloatMaxValue, levels));
}

void TMainform::GrenzenEingeben1Click()
{
    const std::optional<PhysicalLevels> typed = AskLevels(LevelsInReadoutUnits());
    if (!typed)
        return;
    if (document_.Image().Format != PixelFormat::Integer) {
        ChooseLevels(*typed);
        return;
    }
    // An integer image's levels are held values: the nearest ones stand for the typed.
    const PixelScaling scaling = document_.Scaling().value_or(PixelScaling());
    ChooseLevels({double(HeldLevel(scaling, typed->lower)), double(HeldLevel(scaling, typed->upper))});
}

PhysicalLevels TMainform::LevelsInReadoutUnits()
{
    const PhysicalLevels shown = ShownLevels();
    const std::optional<PixelScaling>& scaling = document_.Scaling();
    if (document_.Image().Format != PixelFormat::Integer || !scaling)
        return shown;
    return {PhysicalLevel(*scaling, IntegerLevel(shown.lower)),
            PhysicalLevel(*scaling, IntegerLevel(shown.upper))};
}

void TMainform::MoveScrollBarsTo(LevelPositions positions)
{
    const QSignalBlocker blockUpper(panel_.upper);
    const QSignalBlocker blockLower(panel_.lower);
    panel_.upper->setValue(positions.upper);
    panel_.lower->setValue(positions.lower);
}

DisplayLevels TMainform::CurrentLevels()
{
    if (!view_.chosenLevels)
        return Getlevels();
    const DisplayLevels levels {IntegerLevel(view_.chosenLevels->lower),
                                IntegerLevel(view_.chosenLevels->upper)};
    ShowHeldLevels(levels);
    return levels;
}

PhysicalLevels TMainform::ShownLevels()
{
    const Timgbuffer& image = document_.Image();
    if (image.Format == PixelFormat::Integer) {
        const DisplayLevels levels = CurrentLevels();
        return {static_cast<double>(levels.lower), static_cast<double>(levels.upper)};
    }
    // Float images span their defined range; the integer rule would cut it to whole numbers.
    const PhysicalLevels levels = view_.chosenLevels
            ? *view_.chosenLevels
            : PhysicalLevelsFromPositions(image.FloatMinValue, image.FloatMaxValue, panel_.lower->value(),
                                          panel_.upper->value());
    ShowLevel(panel_.lowerLevel, levels.lower);
    ShowLevel(panel_.upperLevel, levels.upper);
    return levels;
}
