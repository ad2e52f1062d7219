// The contrast tools of the "Ansicht" menu driven through the main window: automatic
// levels and their hand-over to the scroll bars, "Bei jedem Laden anwenden", the
// stretches, colour tables through the dialog seam, and the histogram window with its
// draggable level lines.
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/autolevels.h"
#include "display/bitmap256.h"
#include "display/displaymapping.h"
#include "display/histogram.h"
#include "display/levels.h"
#include "display/pixelcounts.h"
#include "display/shippedtables.h"
#include "platform/screen.h"
#include "support/exedir.h"
#include "tests/ui/mainform_fixture.h"
#include "ui/histogramwindow.h"

namespace {
// A screen of the given hardware palette size for windows made meanwhile.
class ScreenPaletteOverride {
public:
    // Sets the screen's palette size for the lifetime of this object. The destructor hands back
    // std::nullopt so that later windows see no override. Copying is deleted so that exactly one
    // object undoes the override it made.
    explicit ScreenPaletteOverride(std::int32_t size) { OverrideScreenPaletteSize(size); }
    ~ScreenPaletteOverride() { OverrideScreenPaletteSize(std::nullopt); }
    ScreenPaletteOverride(const ScreenPaletteOverride&) = delete;
    ScreenPaletteOverride& operator=(const ScreenPaletteOverride&) = delete;
};

// A 16-bit sky: a background near 1000 with a gradient and noise, a few stars up to
// 20000 and a few dark pixels, so that every automatic choice finds other levels.
FitsImage Sky(int width, int height, int seed)
{
    // Pixels are appended row by row with the column running fastest, so pixel (column, row) lands
    // at index row * width + column.
    FitsImage image {16, width, height, {}, {}, std::nullopt};
    // The seed is spread by a multiplication and offset by one, so seed 0 starts the state at 1
    // and each seed starts it elsewhere.
    std::uint32_t state = std::uint32_t(seed) * 2654435761u + 1;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            // Each pixel advances the state by a multiply-add that wraps modulo 2^32. Its top
            // eight bits (0..255), taken modulo 120, give noise of 0..119.
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 24) % 120;
            // The background rises with column, row and seed. For seed 0 it runs from 900 at (0,0)
            // to at most 900 + 252 + 94 + 119 = 1365 at (63,47). Seed 3 lifts it by 450, so two
            // files made with seeds 0 and 3 differ.
            std::int64_t value = 900 + seed * 150 + 4 * column + 2 * row + noise;
            // Stars fall on a diagonal lattice and take one of nine bright values, from 20000 down
            // to 20000 - 8 * 300 = 17600.
            if ((column * 7 + row * 13) % 97 == 0)
                value = 20000 - 300 * ((column + row) % 9);
            // The dark test runs after the star test and wins where both hold. Pixel (0,0) meets
            // both conditions and ends at 40 + 0 = 40.
            if ((column * 5 + row * 11) % 211 == 0)
                value = 40 + row;
            image.pixels.push_back(value);
        }
    return image;
}

class Contrast : public MainFormTest {
protected:
    // Loads a 64 × 48 sky. The ASSERTs return only from this helper, so a calling test goes on
    // after a failed load.
    void LoadSky(const std::string& name = "sky.fit", int seed = 0)
    {
        Load(WriteFits(name, Sky(64, 48, seed)));
        // The streamed front() is evaluated only when the assertion fails, that is, when there is
        // at least one message.
        ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
        ASSERT_NE(form->ImageWindow(), nullptr);
        // Lets pending events run so that the picture and labels reflect the load before a test
        // reads them.
        QApplication::processEvents();
    }

    const Timgbuffer& Image() const { return form->ImageBuffer(); }

    // The levels of choice found afresh from the buffer.
    DisplayLevels AutoOf(AutoContrast choice) const
    {
        // Recomputed from the current buffer and the document's row order, independently of what
        // the form did, so it serves as the expected value after a choice.
        return AutoLevels(Image()).Levels(choice, Image(), form->Document().RowOrder());
    }

    DisplayLevels LabelLevels() const
    {
        // QString::toInt gives 0 for a label that holds no integer, and that 0 would then show up
        // as a level mismatch.
        return {LabelText("LblLower").toInt(), LabelText("LblUpper").toInt()};
    }

    DisplayLevels BarLevels() const
    {
        // Turns both bar positions into levels against the buffer's MaxValue. These are the levels
        // the picture has when the bars alone decide.
        return LevelsFromPositions(Image().MaxValue, Bar("LowerScrollBar")->value(),
                                   Bar("Upperscrollbar")->value());
    }

    // Why the bar does not sit at a position whose level comes nearest to level, or "".
    std::string NotNearest(const char* bar, std::int32_t level) const
    {
        const int at = Bar(bar)->value();
        // Both bars are measured through the lower slot of LevelsFromPositions, with 0 for the
        // other position.
        const auto distance = [&](int position) {
            return std::llabs(std::int64_t {LevelsFromPositions(Image().MaxValue, position, 0).lower}
                              - level);
        };
        // Scans every position 0..100 and reports the first one strictly nearer than the bar's
        // own. A tie with the bar's position passes, so of two equally near positions either is
        // accepted.
        for (int position = 0; position <= 100; ++position)
            if (distance(position) < distance(at))
                return std::string(bar) + " at " + std::to_string(at) + ", nearer at "
                        + std::to_string(position);
        return "";
    }

    void ExpectLevelsShown(DisplayLevels levels, const std::string& what)
    {
        // SCOPED_TRACE adds what to every failure below, telling which step of a test broke.
        SCOPED_TRACE(what);
        EXPECT_EQ(LabelLevels().lower, levels.lower);
        EXPECT_EQ(LabelLevels().upper, levels.upper);
        EXPECT_EQ(NotNearest("LowerScrollBar", levels.lower), "");
        EXPECT_EQ(NotNearest("Upperscrollbar", levels.upper), "");
        // The picture check uses the stretch currently set in the view, so it holds for whatever
        // stretch a test chose before.
        EXPECT_EQ(PictureMismatch(levels, form->View().stretch), "");
    }

    // Compares the shown picture (at 1:1) with the mapping of the buffer between levels
    // along stretch in the display palette; the first mismatch, if any.
    std::string PictureMismatch(DisplayLevels levels, Stretch stretch) const
    {
        const Palette& palette = form->View().palette;
        // The mapping is built from the same palette top index and stretch the view uses. MapRows
        // writes one index per pixel with a row stride of Width, so row y starts at y * Width, as
        // the loop below reads it.
        const DisplayMapping mapping(Image(), levels.lower, levels.upper, palette.TopIndex(), stretch);
        std::vector<std::uint8_t> indices(std::size_t(Image().Width) * std::size_t(Image().Height));
        mapping.MapRows(Image(), indices.data(), Image().Width);
        const QImage shown = Picture();
        // A picture smaller than the buffer cannot be compared at 1:1, so the method returns
        // before reading beyond its edge.
        if (shown.width() < Image().Width || shown.height() < Image().Height)
            return "picture too small";
        for (int y = 0; y < Image().Height; ++y)
            for (int x = 0; x < Image().Width; ++x) {
                const std::uint8_t index
                        = indices[std::size_t(y) * std::size_t(Image().Width) + std::size_t(x)];
                // The shown pixel is expected to be opaque, so the palette colour is compared with
                // its alpha byte set to 0xFF.
                if (shown.pixel(x, y) != (palette.colours[index] | 0xFF000000u)) {
                    // Only the first mismatch is reported, with its position and the expected
                    // palette index.
                    std::ostringstream text;
                    text << "pixel " << x << "," << y << " index " << int(index);
                    return text.str();
                }
            }
        return "";
    }

    QAction* AutoEntry(AutoContrast choice) const
    {
        // Entries are found by object name: "Auto_" followed by the choice's name. A renamed
        // action therefore breaks every test that uses it.
        return Command((std::string("Auto_") + AutoContrastName(choice)).c_str());
    }
    QAction* StretchEntry(Stretch stretch) const
    {
        return Command((std::string("Stretch_") + StretchName(stretch)).c_str());
    }
    // A reference to the form's own histogram window is returned, so tests act on the same window
    // the menu shows.
    THistogramWindow& Histogram() const { return form->HistogramWindow(); }
};

// An entry as the menu shows it: its text, key and check; a separator has no text.
struct MenuEntry {
    QString text;
    QKeySequence key;
    bool checkable;
    bool checked;
};

// The count is asserted first and fatally, so a menu with too few or too many entries is not
// compared item by item.
void ExpectEntries(const QMenu& menu, const std::vector<MenuEntry>& expected)
{
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), int(expected.size())) << menu.title().toStdString();
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const QAction& item = *items[int(k)];
        SCOPED_TRACE(menu.title().toStdString() + " entry " + std::to_string(k));
        // A separator is expected exactly where the expected text is empty.
        EXPECT_EQ(item.isSeparator(), expected[k].text.isEmpty());
        EXPECT_EQ(item.text(), expected[k].text);
        EXPECT_EQ(item.shortcut(), expected[k].key);
        // Entries with a key must have an application-wide shortcut, which is what lets Z and H
        // work from the header window as well.
        if (!expected[k].key.isEmpty()) {
            EXPECT_EQ(item.shortcutContext(), Qt::ApplicationShortcut);
        }
        EXPECT_EQ(item.isCheckable(), expected[k].checkable);
        EXPECT_EQ(item.isChecked(), expected[k].checked);
    }
}

TEST_F(Contrast, AnsichtHoldsTheContrastEntriesAfterTheZoomEntries)
{
    const QMenu& view = *Control<QMenu>(*form, "View1");
    ExpectEntries(view,
                  {{"Vergrößern", QKeySequence("Ctrl++"), false, false},
                   {"Verkleinern", QKeySequence("Ctrl+-"), false, false},
                   {"Originalgröße", QKeySequence("Ctrl+0"), false, false},
                   {"Ganzes Bild", QKeySequence("F"), false, false},
                   {"", {}, false, false},
                   {"Automatischer Kontrast", {}, false, false},
                   {"Grenzen eingeben …", {}, false, false},
                   {"Skalierung", {}, false, false},
                   {"", {}, false, false},
                   {"Farbtabelle", {}, false, false},
                   {"Farbtabelle laden …", {}, false, false},
                   {"Graustufen", {}, false, false},
                   {"Invertiert", {}, true, false},
                   {"", {}, false, false},
                   {"Histogramm", QKeySequence("H"), true, false},
                   {"Übersicht", QKeySequence("U"), true, false},
                   {"", {}, false, false},
                   {"Zoom beim Laden", {}, false, false}});
    // The indices count separators too. After four zoom entries and a separator, index 5 is the
    // automatic submenu, 6 the level dialog, 7 the stretches, 9 the colour tables and 17 the
    // zoom-on-load submenu.
    EXPECT_EQ(view.actions()[5]->menu(), Control<QMenu>(*form, "Automatisch1"));
    EXPECT_EQ(view.actions()[6], Command("GrenzenEingeben1"));
    EXPECT_EQ(view.actions()[7]->menu(), Control<QMenu>(*form, "Skalierung1"));
    EXPECT_EQ(view.actions()[9]->menu(), Control<QMenu>(*form, "Farbtabelle1"));
    EXPECT_EQ(view.actions()[17]->menu(), Control<QMenu>(*form, "ZoomBeimLaden1"));
    // Exactly one zoom-on-load entry is checked at start: "Wie zuvor".
    ExpectEntries(*Control<QMenu>(*form, "ZoomBeimLaden1"),
                  {{"Wie zuvor", {}, true, true},
                   {"Ganzes Bild", {}, true, false},
                   {"Originalgröße 1:1", {}, true, false}});
    // Only zscale has a key. "Bei jedem Laden anwenden" is the one checkable entry here, and it
    // starts unchecked.
    ExpectEntries(*Control<QMenu>(*form, "Automatisch1"),
                  {{"zscale", QKeySequence("Z"), false, false},
                   {"Min/Max", {}, false, false},
                   {"99,9 %", {}, false, false},
                   {"99,5 %", {}, false, false},
                   {"99 %", {}, false, false},
                   {"98 %", {}, false, false},
                   {"", {}, false, false},
                   {"Bei jedem Laden anwenden", {}, true, false}});
    // The stretches are checkable, with Linear checked at start.
    ExpectEntries(*Control<QMenu>(*form, "Skalierung1"),
                  {{"Linear", {}, true, true},
                   {"Quadratwurzel", {}, true, false},
                   {"Logarithmisch", {}, true, false},
                   {"Asinh", {}, true, false}});
}

TEST_F(Contrast, EachAutomaticChoiceSetsLevelsLabelsBarsAndPicture)
{
    LoadSky();
    // Each choice's expected pair is kept so that, after sorting, std::unique can show that no two
    // choices gave the same levels.
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    for (const AutoContrast choice : kAutoContrasts) {
        const DisplayLevels expected = AutoOf(choice);
        seen.emplace_back(expected.lower, expected.upper);
        // Back to the bars' own levels first, so that every choice moves them.
        Bar("Upperscrollbar")->setValue(100);
        Bar("LowerScrollBar")->setValue(0);
        // The rendering counter is read before the trigger, so the difference counts the
        // renderings that one choice caused.
        const std::uint64_t before = form->Picture().Renderings();
        AutoEntry(choice)->trigger();
        ExpectLevelsShown(expected, AutoContrastLabel(choice));
        const std::uint64_t oneRendering = form->Picture().Renderings() - before;
        EXPECT_GT(oneRendering, 0);
        // A rendering at the bars' levels colours as many tiles: the choice rendered once.
        const std::uint64_t again = form->Picture().Renderings();
        // The bar moves to whichever of 99 and 100 it is not at. Setting the same value emits no
        // change and would render nothing.
        Bar("Upperscrollbar")->setValue(Bar("Upperscrollbar")->value() == 100 ? 99 : 100);
        EXPECT_EQ(form->Picture().Renderings() - again, oneRendering) << AutoContrastLabel(choice);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "the sky tells all six choices apart";
}

TEST_F(Contrast, KeyZChoosesZscaleInEveryWindow)
{
    LoadSky();
    const DisplayLevels expected = AutoOf(AutoContrast::ZScale);
    // The key is sent once to the main form and once to the header window.
    for (QWidget* window : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(infoform.get())}) {
        Bar("LowerScrollBar")->setValue(0);
        Bar("Upperscrollbar")->setValue(100);
        // Makes sure the bars' levels differ from zscale's, so that the key visibly changes them.
        ASSERT_NE(LabelLevels().upper, expected.upper);
        // Key clicks go to the active window, so each window is shown and activated first.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Z);
        ExpectLevelsShown(expected, window->objectName().toStdString());
    }
}

TEST_F(Contrast, WithoutAnImageTheEntriesDoNothing)
{
    const QString lower = LabelText("LblLower");
    const QString upper = LabelText("LblUpper");
    for (const AutoContrast choice : kAutoContrasts)
        AutoEntry(choice)->trigger();
    StretchEntry(Stretch::Asinh)->trigger();
    EXPECT_EQ(LabelText("LblLower"), lower);
    EXPECT_EQ(LabelText("LblUpper"), upper);
    // Bar positions run from 0 to 100, and untouched bars sit at the two ends.
    EXPECT_EQ(Bar("LowerScrollBar")->value(), 0);
    EXPECT_EQ(Bar("Upperscrollbar")->value(), 100);
    EXPECT_EQ(form->ImageWindow(), nullptr);
    // No choice was remembered: a load with "Bei jedem Laden anwenden" keeps the bars' levels.
    Command("BeiJedemLaden1")->trigger();
    LoadSky();
    // With the upper bar at 100, the shown upper level is the buffer's MaxValue.
    EXPECT_EQ(LabelLevels().upper, Image().MaxValue);
}

TEST_F(Contrast, ChosenLevelsOutlastFlipAndZoomAndABarMovesOnlyItsLevel)
{
    LoadSky();
    Command("Auto_p99")->trigger();
    const DisplayLevels chosen = AutoOf(AutoContrast::Central99);
    ExpectLevelsShown(chosen, "chosen");

    // A flip must keep the chosen levels and a matching picture.
    Flip()->click();
    ExpectLevelsShown(chosen, "flipped");
    Command("Vergroessern1")->trigger();
    // While zoomed, only the labels are checked, since PictureMismatch compares pixels at 1:1.
    EXPECT_EQ(LabelLevels().lower, chosen.lower);
    EXPECT_EQ(LabelLevels().upper, chosen.upper);
    Command("Originalgroesse1")->trigger();
    ExpectLevelsShown(chosen, "zoomed back");

    // The user moves the upper bar: the upper level is the bar's, the lower stays chosen.
    QScrollBar* upper = Bar("Upperscrollbar");
    // The key goes to the focused bar. Right moves it one step, and the ASSERT catches a bar
    // already at its end.
    upper->setFocus();
    const int at = upper->value();
    QTest::keyClick(upper, Qt::Key_Right);
    ASSERT_EQ(upper->value(), at + 1);
    // The expected mix is the chosen lower level with the upper level that the bar's new position
    // gives.
    const DisplayLevels mixed {chosen.lower, BarLevels().upper};
    EXPECT_EQ(LabelLevels().lower, mixed.lower);
    EXPECT_EQ(LabelLevels().upper, mixed.upper);
    EXPECT_EQ(PictureMismatch(mixed, Stretch::Linear), "");
    Flip()->click();
    EXPECT_EQ(LabelLevels().lower, mixed.lower) << "through the next flip";
    EXPECT_EQ(LabelLevels().upper, mixed.upper);

    // Then the lower bar: both levels are the bars'.
    QScrollBar* lower = Bar("LowerScrollBar");
    lower->setFocus();
    // The lower bar moves left unless it is at 0, so it moves either way.
    QTest::keyClick(lower, lower->value() > 0 ? Qt::Key_Left : Qt::Key_Right);
    // Once both bars have moved, both levels come from the bar positions.
    const DisplayLevels bars = BarLevels();
    EXPECT_EQ(LabelLevels().lower, bars.lower);
    EXPECT_EQ(LabelLevels().upper, bars.upper);
    EXPECT_EQ(PictureMismatch(bars, Stretch::Linear), "");
}

TEST_F(Contrast, ApplyOnEveryLoadUsesTheLastChoiceForTheNextFile)
{
    // Each case says whether a choice is made, whether apply-on-load is switched on, and whether
    // the second file should show the automatic levels.
    struct {
        const char* name;
        bool choose;
        bool apply;
        bool expectAutomatic;
    } cases[] = {
            {"applied", true, true, true},
            {"not applied", true, false, false},
            {"nothing chosen", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form per case, so neither a choice nor the checked entry from an earlier case
        // can carry over.
        CreateForm();
        LoadSky("first.fit", 0);
        if (c.choose) {
            // Two choices in a row. The second, Min/Max, is the one the next load must use, and
            // the check against zscale below tells the two apart.
            Command("Auto_zscale")->trigger();
            Command("Auto_minmax")->trigger();
        }
        if (c.apply)
            Command("BeiJedemLaden1")->trigger();
        // The entry starts unchecked, so one trigger checks it.
        EXPECT_EQ(Command("BeiJedemLaden1")->isChecked(), c.apply);
        LoadSky("second.fit", 3);
        // Expected values are computed after the second load, from the second buffer (seed 3).
        // Without automatic levels, the bars' levels apply.
        const DisplayLevels expected = c.expectAutomatic ? AutoOf(AutoContrast::MinMax) : BarLevels();
        ExpectLevelsShown(expected, "second file");
        // Shows the levels are not zscale's, so applying the first choice instead of the last
        // would fail here.
        EXPECT_NE(expected.upper, AutoOf(AutoContrast::ZScale).upper);
    }
}

TEST_F(Contrast, EachStretchShowsThePictureAlongIt)
{
    LoadSky();
    // Pins the levels at bar positions 0 and 40, which every stretch below is drawn with.
    Bar("Upperscrollbar")->setValue(40);
    const DisplayLevels levels = BarLevels();
    // Linear is the picture the viewer has always made.
    TBitmap256 today;
    // A TBitmap256 rendered at the same levels and palette is the reference, and the Linear
    // picture must match it pixel for pixel.
    ASSERT_TRUE(today.Render(Image(), levels.lower, levels.upper, form->View().palette));
    const QImage before = Picture();
    for (int y = 0; y < Image().Height; ++y)
        for (int x = 0; x < Image().Width; ++x)
            ASSERT_EQ(before.pixel(x, y), today.Picture().pixel(x, y)) << x << "," << y;

    std::vector<QImage> pictures;
    // Linear comes last so that the final picture can be compared with the one taken before any
    // stretch.
    for (const Stretch stretch :
         {Stretch::SquareRoot, Stretch::Logarithmic, Stretch::Asinh, Stretch::Linear}) {
        StretchEntry(stretch)->trigger();
        // Choosing one stretch unchecks all the others.
        for (const Stretch other : kStretches)
            EXPECT_EQ(StretchEntry(other)->isChecked(), other == stretch);
        EXPECT_EQ(PictureMismatch(levels, stretch), "") << StretchLabel(stretch);
        pictures.push_back(Picture());
    }
    EXPECT_EQ(pictures.back(), before) << "Linear again";
    // Square root, the first stretch, must change the picture at these levels.
    EXPECT_NE(pictures[0], before);

    // The stretch stays with new levels and a flip.
    StretchEntry(Stretch::Logarithmic)->trigger();
    // A new automatic choice and then a flip must both keep the logarithmic stretch.
    Command("Auto_p99.5")->trigger();
    EXPECT_EQ(PictureMismatch(AutoOf(AutoContrast::Central995), Stretch::Logarithmic), "");
    Flip()->click();
    EXPECT_EQ(PictureMismatch(AutoOf(AutoContrast::Central995), Stretch::Logarithmic), "");
}

class ContrastColourTables : public Contrast {
protected:
    // The shipped folder comes from the program's directory, the same folder the load dialog is
    // expected to open in.
    std::string Shipped(const std::string& name) const
    {
        return ShippedColorTableFolder(ProgramDirectory()) + name;
    }
    // The table starts zeroed. A failed read records a failure through EXPECT_TRUE and returns
    // that zeroed table.
    PaletteColours TableOf(const std::string& path, bool reversed) const
    {
        PaletteColours table {};
        EXPECT_TRUE(ReadColorTable(path, table, reversed, std::string())) << path;
        return table;
    }
    void ExpectPaletteOf(const PaletteColours& table, const std::string& what)
    {
        // The view's palette must equal the one built from the table for the form's palette size,
        // and the picture at the bars' levels must use it.
        EXPECT_TRUE(form->View().palette == MakeDisplayPalette(table, form->PaletteSize())) << what;
        EXPECT_EQ(PictureMismatch(BarLevels(), Stretch::Linear), "") << what;
    }
};

TEST_F(ContrastColourTables, ChosenTableColoursThePictureAndGreyAndInvertedFollow)
{
    // Runs once with hardware palette size 0 and once with 256. Each form is created while its
    // override is in force.
    for (const std::int32_t screenPalette : {0, 256}) {
        SCOPED_TRACE("hardware palette " + std::to_string(screenPalette));
        const ScreenPaletteOverride screen(screenPalette);
        CreateForm();
        LoadSky();
        const std::string heat = Shipped("heat.pal");
        // The queued path is the answer the dialog seam gives to the next file request.
        answers.Queue(heat);
        Command("FarbtabelleLaden1")->trigger();
        ASSERT_FALSE(answers.Requests().empty());
        const OpenFileRequest& request = answers.Requests().back();
        // The request is checked for its filter text and for starting in the shipped folder, which
        // must not be empty.
        EXPECT_EQ(request.filter, "Farbtabellen (*.pal)|*.pal|Alle Dateien|*.*");
        EXPECT_EQ(request.initialDir, ShippedColorTableFolder(ProgramDirectory()));
        EXPECT_FALSE(request.initialDir.empty());
        ExpectPaletteOf(TableOf(heat, false), "heat");

        // Invert stays on once set: it reverses the current table, and the next table loaded is
        // read reversed too.
        Command("Invertiert1")->trigger();
        ExpectPaletteOf(TableOf(heat, true), "heat inverted");
        answers.Queue(Shipped("viridis.pal"));
        Command("FarbtabelleLaden1")->trigger();
        ExpectPaletteOf(TableOf(Shipped("viridis.pal"), true), "viridis read inverted");

        PaletteColours grey {};
        Command("Graustufen1")->trigger();
        // Grey is built reversed while invert is still on. Turning invert off then gives the plain
        // grey.
        GreyColorTable(grey, true);
        ExpectPaletteOf(grey, "grey inverted");
        Command("Invertiert1")->trigger();
        GreyColorTable(grey, false);
        ExpectPaletteOf(grey, "grey");
        EXPECT_TRUE(boxes.messages.empty());
    }
}

TEST_F(ContrastColourTables, SubmenuOffersGreyAndTheShippedTablesWithTheOneInUseChecked)
{
    LoadSky();
    const QMenu& menu = *Control<QMenu>(*form, "Farbtabelle1");
    std::vector<MenuEntry> expected {{"Graustufen", {}, true, true}};
    for (const char* name : {"cool", "heat", "rainbow", "viridis"})
        expected.push_back({name, {}, true, false});
    ExpectEntries(menu, expected);

    // Concatenates the texts of all checked entries. Two checked entries would show as joined
    // text, and none as an empty string.
    const auto checkedEntry = [&] {
        QString checked;
        for (const QAction* entry : menu.actions())
            if (entry->isChecked())
                checked += entry->text();
        return checked;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string table;  // empty: grey
        bool reversed;
        QString checked;
    };
    // Steps run in order, and each relies on the invert state the earlier steps left. Invert is
    // switched on in the second step and stays on.
    const std::vector<Step> steps {
            {"menu heat", [&] { Command("Farbtabelle_heat")->trigger(); }, "heat.pal", false, "heat"},
            {"inverted", [&] { Command("Invertiert1")->trigger(); }, "heat.pal", true, "heat"},
            {"menu viridis, read inverted", [&] { Command("Farbtabelle_viridis")->trigger(); }, "viridis.pal",
             true, "viridis"},
            {"dialog cool",
             [&] {
                 answers.Queue(Shipped("cool.pal"));
                 Command("FarbtabelleLaden1")->trigger();
             },
             "cool.pal", true, "cool"},
            {"dialog, a table from elsewhere",
             [&] {
                 // A copy of rainbow under another name colours like rainbow but matches no menu
                 // entry, so nothing in the submenu is checked.
                 answers.Queue(files.Write("mine.pal", ReadWholeFile(Shipped("rainbow.pal"))));
                 Command("FarbtabelleLaden1")->trigger();
             },
             "rainbow.pal", true, ""},
            {"old grey entry", [&] { Command("Graustufen1")->trigger(); }, "", true, "Graustufen"},
            {"menu cool", [&] { Command("Farbtabelle_cool")->trigger(); }, "cool.pal", true, "cool"},
            {"menu grey", [&] { Command("Farbtabelle_grau")->trigger(); }, "", true, "Graustufen"},
    };
    for (const Step& step : steps) {
        step.act();
        PaletteColours table {};
        if (step.table.empty())
            GreyColorTable(table, step.reversed);
        else
            table = TableOf(Shipped(step.table), step.reversed);
        ExpectPaletteOf(table, step.what);
        EXPECT_EQ(checkedEntry(), step.checked) << step.what;
    }
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(ContrastColourTables, UnreadableOrCancelledTableChangesNothing)
{
    LoadSky();
    answers.Queue(Shipped("cool.pal"));
    Command("FarbtabelleLaden1")->trigger();
    // The palette and picture after cool are the state that every failed load must leave
    // untouched.
    const Palette cool = form->View().palette;
    const QImage picture = Picture();
    // The list holds a file with unreadable content, a missing file and a folder path.
    const std::string unreadable[] = {
            files.Write("broken.pal", "not a colour table\n1 2 3\n"), Path("missing.pal"), files.Path(),
            "/proc/self/mem",  // opens, then fails to read
    };
    for (const std::string& name : unreadable) {
        // Messages are cleared per name, so each failure must raise exactly one box.
        boxes.messages.clear();
        answers.Queue(name);
        Command("FarbtabelleLaden1")->trigger();
        EXPECT_EQ(boxes.messages, std::vector<std::string> {"Kann Farbtabelle nicht laden"}) << name;
        EXPECT_TRUE(form->View().palette == cool) << name;
        // The cool entry must stay checked as well.
        EXPECT_TRUE(Command("Farbtabelle_cool")->isChecked()) << name;
        EXPECT_EQ(Picture(), picture) << name;
    }
    // With nothing queued, the seam answers as a cancelled dialog, which must raise no box.
    boxes.messages.clear();
    Command("FarbtabelleLaden1")->trigger();  // cancelled
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(form->View().palette == cool);
}

class ContrastHistogram : public Contrast {
protected:
    QImage HistogramShot() const
    {
        // Pending repaints run before the grab, so lines that just moved are drawn.
        QApplication::processEvents();
        return Histogram().grab().toImage();
    }
    // Whether the column x of the plot holds a pixel of colour.
    bool ColumnHolds(const QImage& shot, int x, QRgb colour) const
    {
        // Scans the rows from the plot's top to its bottom, both included.
        const QRect plot = Histogram().PlotArea();
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (shot.pixel(x, y) == colour)
                return true;
        return false;
    }
    int LinesOf(const QImage& shot, QRgb colour) const
    {
        const QRect plot = Histogram().PlotArea();
        // Counts columns, not pixels, so a one-column line counts once however tall it is.
        int columns = 0;
        for (int x = plot.left(); x <= plot.right(); ++x)
            columns += ColumnHolds(shot, x, colour) ? 1 : 0;
        return columns;
    }
    void Drag(int from, int to)
    {
        // Drags along the plot's middle row. The halfway move gives the window a motion event
        // before the final one.
        const int y = Histogram().PlotArea().center().y();
        QTest::mousePress(&Histogram(), Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
        QTest::mouseMove(&Histogram(), QPoint((from + to) / 2, y));
        QTest::mouseMove(&Histogram(), QPoint(to, y));
        QTest::mouseRelease(&Histogram(), Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
    }
};

TEST_F(ContrastHistogram, KeyHOpensItEmptyWithoutAnImageAndClosesIt)
{
    // Activates the form so that the H key reaches it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_H);
    ASSERT_TRUE(Histogram().isVisible());
    EXPECT_TRUE(Command("Histogramm1")->isChecked());
    EXPECT_EQ(Histogram().windowTitle(), "Histogramm");
    // Without an image, the window opens with no histogram and no lines.
    EXPECT_FALSE(Histogram().HasHistogram());
    const QImage empty = HistogramShot();
    EXPECT_EQ(LinesOf(empty, kLowerLineColour) + LinesOf(empty, kUpperLineColour), 0);

    LoadSky();
    EXPECT_TRUE(Histogram().HasHistogram());
    // After a load, the upper level line is drawn in exactly one column.
    EXPECT_EQ(LinesOf(HistogramShot(), kUpperLineColour), 1);

    // Closing the window unchecks the menu entry.
    Histogram().close();
    EXPECT_FALSE(Command("Histogramm1")->isChecked());
    infoform->show();
    infoform->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(infoform.get()));
    QTest::keyClick(infoform.get(), Qt::Key_H);
    EXPECT_TRUE(Histogram().isVisible()) << "H works in the header window too";
    // A second H in the same window closes it again.
    QTest::keyClick(infoform.get(), Qt::Key_H);
    EXPECT_FALSE(Histogram().isVisible());
}

TEST_F(ContrastHistogram, BarsOfTheLoadAndLinesAtTheLevels)
{
    LoadSky();
    Command("Histogramm1")->trigger();
    // Expected counts are recomputed from the buffer, and the axis must span the same first and
    // last values.
    const ValueHistogram expected = MakeValueHistogram(CountPixels(Image()));
    const HistogramAxis axis = Histogram().Axis();
    EXPECT_EQ(axis.first, expected.first);
    EXPECT_EQ(axis.last, expected.last);

    const auto expectLines = [&](const std::string& what) {
        const QImage shot = HistogramShot();
        const DisplayLevels levels = LabelLevels();
        SCOPED_TRACE(what);
        // Each level's line column must hold its colour, and each colour must appear in exactly
        // one column.
        EXPECT_TRUE(ColumnHolds(shot, axis.LineAt(levels.lower), kLowerLineColour));
        EXPECT_TRUE(ColumnHolds(shot, axis.LineAt(levels.upper), kUpperLineColour));
        EXPECT_EQ(LinesOf(shot, kLowerLineColour), 1);
        EXPECT_EQ(LinesOf(shot, kUpperLineColour), 1);
    };
    expectLines("bars' levels");
    // The tallest bin reaches the plot's top; a bin without pixels draws no bar.
    const QImage shot = HistogramShot();
    const QRect plot = Histogram().PlotArea();
    // The index of the tallest bin. Its lowest value gives the column where its bar starts.
    const std::size_t tallest = std::size_t(std::max_element(expected.counts.begin(), expected.counts.end())
                                            - expected.counts.begin());
    const int tallX = axis.StartOf(expected.LowestValue(tallest));
    // The bar colour is checked at the plot's top row, compared as grey values.
    EXPECT_EQ(qGray(shot.pixel(tallX, plot.top())), qGray(0xFF404040)) << "bar at " << tallX;
    const auto emptyBin = std::find(expected.counts.begin(), expected.counts.end(), 0u);
    ASSERT_NE(emptyBin, expected.counts.end()) << "the sky leaves gaps between background and stars";
    const int emptyX = axis.StartOf(expected.LowestValue(std::size_t(emptyBin - expected.counts.begin())));
    // The column of an empty bin must be white at the bottom row.
    EXPECT_EQ(shot.pixel(emptyX, plot.bottom()), 0xFFFFFFFFu) << "no bar at " << emptyX;

    Command("Auto_zscale")->trigger();
    expectLines("zscale");
    // Moving a bar must move its line too.
    Bar("LowerScrollBar")->setValue(30);
    expectLines("a bar moved");
}

TEST_F(ContrastHistogram, DraggingALineSetsThatLevel)
{
    LoadSky();
    Command("Histogramm1")->trigger();
    Command("Auto_p98")->trigger();
    const DisplayLevels start = AutoOf(AutoContrast::Central98);
    const HistogramAxis axis = Histogram().Axis();

    // The lower line is dragged 25 columns to the right. The new level is the value the axis gives
    // for the release column.
    const int lowerTo = axis.LineAt(start.lower) + 25;
    Drag(axis.LineAt(start.lower), lowerTo);
    const DisplayLevels afterLower {std::int32_t(axis.ValueAt(lowerTo)), start.upper};
    EXPECT_NE(afterLower.lower, start.lower);
    ExpectLevelsShown(afterLower, "lower dragged");

    // Dragged 40 columns to the right of the upper line, so the upper level grows.
    const int upperTo = axis.LineAt(start.upper) + 40;
    Drag(axis.LineAt(start.upper), upperTo);
    const DisplayLevels afterUpper {afterLower.lower, std::int32_t(axis.ValueAt(upperTo))};
    EXPECT_GT(afterUpper.upper, start.upper);
    ExpectLevelsShown(afterUpper, "upper dragged");
    EXPECT_TRUE(ColumnHolds(HistogramShot(), axis.LineAt(afterUpper.upper), kUpperLineColour));

    // A press away from both lines drags nothing.
    Drag(axis.LineAt(afterUpper.upper) + 60, axis.LineAt(afterUpper.upper) + 90);
    ExpectLevelsShown(afterUpper, "pressed beside the lines");
}

TEST_F(ContrastHistogram, AFailedLoadForgetsTheOldImagesCounts)
{
    LoadSky();
    Command("Histogramm1")->trigger();
    Command("Auto_minmax")->trigger();
    // Sets the data size to 1000 bytes, while 64 × 48 16-bit pixels take 6144, so the load must
    // fail with exactly one message.
    FitsImage cut = Sky(64, 48, 5);
    cut.dataBytes = 1000;
    answers.Queue(WriteFits("cut.fit", cut));
    QTest::mouseClick(Button("Loadbutton"), Qt::LeftButton);
    ASSERT_EQ(boxes.messages.size(), 1u);

    // Whatever the buffer holds now is what the histogram and the choices see.
    const PixelCounts counts = CountPixels(Image());
    // An empty buffer must show no histogram. Otherwise the axis spans the counted minimum and
    // maximum.
    EXPECT_EQ(Histogram().HasHistogram(), counts.count > 0);
    if (Histogram().HasHistogram()) {
        EXPECT_EQ(Histogram().Axis().first, counts.min);
        EXPECT_EQ(Histogram().Axis().last, counts.max);
    }
    // An automatic choice after the failure must use the current buffer, not the old image's
    // counts.
    Command("Auto_p99.9")->trigger();
    const DisplayLevels expected = AutoOf(AutoContrast::Central999);
    EXPECT_EQ(LabelLevels().lower, expected.lower);
    EXPECT_EQ(LabelLevels().upper, expected.upper);
}

TEST(HistogramAxis, EveryValueHasItsColumnWhileTheyFit)
{
    struct {
        std::int64_t first;
        std::int64_t last;
        int width;
    } cases[] = {{0, 255, 512}, {0, 511, 512}, {7, 7, 100}, {-300, 40, 341}, {1000, 1100, 500}};
    for (const auto& c : cases) {
        // An axis of the values first..last, drawn from column 10 across width columns.
        const HistogramAxis axis {c.first, c.last, 10, c.width};
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " over "
                     + std::to_string(c.width));
        // The first value starts at the plot's left column, and one past the last value starts at
        // its right edge.
        EXPECT_EQ(axis.StartOf(c.first), 10);
        EXPECT_EQ(axis.StartOf(c.last + 1), 10 + c.width);
        // Every value owns a non-empty column range [StartOf(v), StartOf(v+1)) holding its line,
        // and ValueAt maps the line back. For {7,7,100}, the single value spans columns 10..109.
        // {-300,40,341} has 341 values in 341 columns, one each.
        for (std::int64_t value = c.first; value <= c.last; ++value) {
            const int line = axis.LineAt(value);
            ASSERT_GE(line, axis.StartOf(value));
            ASSERT_LT(line, axis.StartOf(value + 1));
            ASSERT_EQ(axis.ValueAt(line), value);
        }
        // Values outside the range are clamped to the edge lines. Columns left of or beyond the
        // plot give the first and last values.
        EXPECT_EQ(axis.LineAt(c.first - 50), axis.LineAt(c.first));
        EXPECT_EQ(axis.LineAt(c.last + 50), axis.LineAt(c.last));
        EXPECT_EQ(axis.ValueAt(0), c.first);
        EXPECT_EQ(axis.ValueAt(10 + c.width + 20), c.last);
    }
}

TEST(HistogramAxis, ManyValuesPerColumnStillCoverTheRange)
{
    // 2^32 values over 512 columns gives 2^23 values per column.
    const HistogramAxis axis {-2147483648LL, 2147483647LL, 8, 512};
    EXPECT_EQ(axis.ValueAt(8), -2147483648LL);
    // The last column starts at -2^31 + 511 * 2^23 = 2^31 - 2^23, which is 2147483647 - 2^23 + 1.
    EXPECT_EQ(axis.ValueAt(8 + 511), 2147483647LL - (std::int64_t {1} << 23) + 1);
    std::int64_t previous = axis.ValueAt(8);
    // Each column starts exactly 2^23 after the previous one, and LineAt maps that first value
    // back to its column.
    for (int x = 9; x < 8 + 512; ++x) {
        const std::int64_t value = axis.ValueAt(x);
        ASSERT_EQ(value - previous, std::int64_t {1} << 23) << x;
        ASSERT_EQ(axis.LineAt(value), x);
        previous = value;
    }
}

TEST_F(Contrast, LettersTypedIntoATextEntryStayText)
{
    LoadSky();
    // The upper bar sits at 100, so an unwanted automatic choice would change the label.
    Bar("Upperscrollbar")->setValue(100);
    const QString upper = LabelText("LblUpper");
    // A separate window holds the focus, and the application-wide shortcuts must not take the
    // letters typed into it.
    QLineEdit entry;
    entry.show();
    entry.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
    entry.setFocus();
    QTest::keyClicks(&entry, "zhfZH");
    // Z, H and F, in both cases, must arrive as text.
    EXPECT_EQ(entry.text(), "zhfZH");
    EXPECT_EQ(LabelText("LblUpper"), upper) << "no automatic choice";
    EXPECT_FALSE(Histogram().isVisible());
}

}  // namespace
