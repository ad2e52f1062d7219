// The main window's levels: the scroll bars' rule, the levels set directly (an automatic
// choice, a drag in the histogram) and the labels that show the levels in use.
#include <QAction>
#include <QScrollBar>
#include <QSignalBlocker>

#include "ui/fitsmain1.h"

DisplayLevels TMainform::Getlevels()
{
    const DisplayLevels levels
            = LevelsFromPositions(document_.Image().MaxValue, panel_.lower->value(), panel_.upper->value());
    ShowLevel(panel_.lowerLevel, levels.lower);
    ShowLevel(panel_.upperLevel, levels.upper);
    return levels;
}

// A value changed by the user (the levels setting the bars block their signals): the
// scroll bars rule from now on.
void TMainform::UpperscrollbarChange()
{
    view_.chosenLevels.reset();
    if (document_.HasImage())
        ShowCurrentImage();
}

void TMainform::LowerScrollBarChange()
{
    view_.chosenLevels.reset();
    if (document_.HasImage())
        ShowCurrentImage();
}

void TMainform::AutoContrastClick(AutoContrast choice)
{
    view_.lastAutoChoice = choice;
    SetLevels(document_.AutomaticLevels(choice));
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
    MoveScrollBarsTo(levels);
    ShowCurrentImage();
}

void TMainform::SetPhysicalLevels(PhysicalLevels levels)
{
    if (!document_.HasImage())
        return;
    view_.chosenLevels = levels;
    if (document_.Image().Format == PixelFormat::Integer)
        MoveScrollBarsTo({IntegerLevel(levels.lower), IntegerLevel(levels.upper)});
    ShowCurrentImage();
}

void TMainform::MoveScrollBarsTo(DisplayLevels levels)
{
    const LevelPositions positions = NearestPositions(document_.Image().MaxValue, levels);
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
    ShowLevel(panel_.lowerLevel, levels.lower);
    ShowLevel(panel_.upperLevel, levels.upper);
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
