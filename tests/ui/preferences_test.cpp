// The viewer's preferences: none written until the user changes one, then all of them in
// their own file, read again at the next start; no file means the state the viewer has
// always started in.
#include "ui/preferences.h"

#include <QMenu>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/shippedtables.h"
#include "display/zoom.h"
#include "support/exedir.h"
#include "tests/ui/mainform_fixture.h"

namespace {

namespace fs = std::filesystem;

FitsImage Gradient(int width, int height)
{
    // The 16-bit values are 100 + 7c + 3r + (c × r) % 50; column 10, row 5 gives 100 + 70 + 15 + 0
    // = 185.
    FitsImage image {16, width, height, {}, {}, std::nullopt};
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.pixels.push_back(100 + 7 * column + 3 * row + (column * row) % 50);
    return image;
}

class PreferencesTest : public MainFormTest {
protected:
    // Every file below the configuration folder, relative to it.
    std::vector<std::string> ConfigFiles() const
    {
        // Paths are sorted and relative to the configuration folder; an empty list means nothing
        // was written.
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(config.Path()))
            if (!entry.is_directory())
                found.push_back(fs::relative(entry.path(), config.Path()).string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string PreferencesFile() const { return config.Path() + "/velmora/preferences.ini"; }
    void WritePreferencesText(const std::string& text) const
    {
        // The folder is created first so that the file can be written into it.
        fs::create_directories(config.Path() + "/velmora");
        WriteFile(PreferencesFile(), text);
    }
    std::string Shipped(const std::string& name) const
    {
        return ShippedColorTableFolder(ProgramDirectory()) + name;
    }
    PaletteColours Table(const std::string& file, bool reversed) const
    {
        // An empty file name stands for the grey table; otherwise the table is read from the file,
        // and a failed read is reported as a test error.
        PaletteColours table {};
        if (file.empty())
            GreyColorTable(table, reversed);
        else
            EXPECT_TRUE(ReadColorTable(file, table, reversed, std::string())) << file;
        return table;
    }
    // The state the menus, "Flip" and the palette show matches preferences.
    void ExpectShown(const Preferences& preferences, const std::string& what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(form->CurrentPreferences(), preferences);
        EXPECT_EQ(Command("BeiJedemLaden1")->isChecked(), preferences.applyOnLoad);
        EXPECT_TRUE(
                Command((std::string("Stretch_") + StretchName(preferences.stretch)).c_str())->isChecked());
        EXPECT_EQ(Command("Invertiert1")->isChecked(), preferences.reversed);
        EXPECT_EQ(Flip()->isChecked(), preferences.flip);
        // The array is indexed by the integer value of ZoomOnLoad, so its entries must follow the
        // enum's order.
        const char* zoomEntries[] = {"ZoomBeimLaden_wie_zuvor", "ZoomBeimLaden_ganz", "ZoomBeimLaden_1_1"};
        EXPECT_TRUE(Command(zoomEntries[int(preferences.zoomOnLoad)])->isChecked());
        // The palette shown must equal one built from the preference's table and inversion at the
        // form's palette size.
        EXPECT_TRUE(form->View().palette
                    == MakeDisplayPalette(Table(preferences.colorTable, preferences.reversed),
                                          form->PaletteSize()));
    }
};

TEST_F(PreferencesTest, WithoutAFileTheStartStateIsTodaysAndOtherCommandsWriteNothing)
{
    // A default-constructed Preferences is the state that a start without a file must show.
    ExpectShown(Preferences(), "fresh start");
    EXPECT_TRUE(Command("Farbtabelle_grau")->isChecked());

    // Loading, zooming, the bars, an automatic choice not repeated on load, the overview:
    // none of them is a preference.
    Load(WriteFits("one.fit", Gradient(400, 300)));
    Command("Verkleinern1")->trigger();
    Bar("Upperscrollbar")->setValue(60);
    Command("Auto_zscale")->trigger();
    Command("Uebersicht1")->trigger();
    Load(WriteFits("two.fit", Gradient(500, 200)));
    // With the default zoom-on-load choice, the halved zoom carries over to the next picture.
    EXPECT_EQ(form->Picture().Zoom(), 0.5) << "the zoom kept from picture to picture";
    EXPECT_TRUE(boxes.messages.empty());
    // None of these commands may write any file under the configuration folder.
    EXPECT_EQ(ConfigFiles(), std::vector<std::string> {});
}

TEST_F(PreferencesTest, ChangedPreferencesAreWrittenAloneAndReadAtTheNextStart)
{
    Load(WriteFits("one.fit", Gradient(400, 300)));
    Command("BeiJedemLaden1")->trigger();
    // The first preference change writes the file at once, and it stands alone in the folder.
    EXPECT_EQ(ConfigFiles(), std::vector<std::string> {"velmora/preferences.ini"});
    Command("Auto_p99")->trigger();
    Command("Stretch_asinh")->trigger();
    Command("Farbtabelle_heat")->trigger();
    Command("Invertiert1")->trigger();
    Command("ZoomBeimLaden_ganz")->trigger();
    // Clicking Flip turns it off, so the flip written is false.
    QTest::mouseClick(Flip(), Qt::LeftButton);

    Preferences expected;
    expected.applyOnLoad = true;
    expected.autoChoice = AutoContrast::Central99;
    expected.stretch = Stretch::Asinh;
    expected.colorTable = form->View().colorTableFile;
    expected.reversed = true;
    expected.zoomOnLoad = ZoomOnLoad::WholeImage;
    expected.flip = false;
    // Canonical forms are compared, since the stored path and the shipped table's path may be
    // spelled differently.
    EXPECT_EQ(fs::weakly_canonical(expected.colorTable), fs::weakly_canonical(Shipped("heat.pal")));
    EXPECT_EQ(ReadPreferences(PreferencesFile()), expected);
    EXPECT_EQ(ConfigFiles(), std::vector<std::string> {"velmora/preferences.ini"})
            << "velmora.ini stays unwritten";

    // A new form must read the file and show every preference.
    RestartForm();
    ExpectShown(expected, "next start");
    EXPECT_TRUE(Command("Farbtabelle_heat")->isChecked());
    Load(WriteFits("large.fit", Gradient(3000, 2000)));
    ASSERT_TRUE(boxes.messages.empty());
    ASSERT_TRUE(form->View().chosenLevels.has_value()) << "the choice repeated on load";
    // The expected levels are computed separately from the buffer with the document's row order,
    // because repeating the Central99 choice on load must give the same lower and upper levels.
    const AutoLevels levels(form->ImageBuffer());
    const DisplayLevels p99
            = levels.Levels(AutoContrast::Central99, form->ImageBuffer(), form->Document().RowOrder());
    EXPECT_EQ(form->View().chosenLevels->lower, p99.lower);
    EXPECT_EQ(form->View().chosenLevels->upper, p99.upper);
    EXPECT_LT(form->Picture().Zoom(), 1.0) << "the whole picture shown";
    // With Flip off, the buffer holds the last file row first.
    EXPECT_EQ(form->Document().RowOrder(), BufferRowOrder::LastFileRowFirst) << "Flip off at the start";

    // 1:1 on load, from whatever zoom the last picture had.
    Command("ZoomBeimLaden_1_1")->trigger();
    // Zooming out before the load shows that 1:1 on load overrides the kept zoom; the choice is
    // also written to the file.
    Command("Verkleinern1")->trigger();
    Load(WriteFits("again.fit", Gradient(3000, 2000)));
    EXPECT_EQ(form->Picture().Zoom(), 1.0);
    EXPECT_EQ(ReadPreferences(PreferencesFile()).zoomOnLoad, ZoomOnLoad::OriginalSize);
}

TEST_F(PreferencesTest, ValuesNotUnderstoodKeepTheirStartValues)
{
    const struct {
        const char* text;
        Preferences expected;
    } cases[] = {
            {"", Preferences()},
            {"[Ansicht]\nSkalierung=bogus\nAutomatisch=p42\nBeiJedemLaden=perhaps\nZoomBeimLaden=7\n"
             "[Start]\nFlip=0\n",
             Preferences()},
            {"[Ansicht]\nSkalierung=log\nAutomatisch=minmax\nBeiJedemLaden=true\n",
             {true, AutoContrast::MinMax, Stretch::Logarithmic, "", false, ZoomOnLoad::Kept, true}},
            {"\x01\xff garbage without sections\n[[[\n=\n", Preferences()},
    };
    // Each case overwrites the file; for empty text, unknown values in every key and bytes without
    // sections, every key not understood keeps its start value, while a valid case changes only
    // its own keys.
    for (const auto& c : cases) {
        WritePreferencesText(c.text);
        EXPECT_EQ(ReadPreferences(PreferencesFile()), c.expected) << c.text;
    }
    // A missing file reads as start values.
    EXPECT_EQ(ReadPreferences(config.Path() + "/missing/preferences.ini"), Preferences());
}

TEST_F(PreferencesTest, ATableThatCannotBeReadAnyMoreStartsGrey)
{
    // The preference names a table path that does not exist and turns inversion on.
    WritePreferencesText("[Ansicht]\nFarbtabelle=" + Path("gone.pal") + "\nInvertiert=true\n");
    RestartForm();
    Preferences expected;
    expected.reversed = true;
    // The viewer starts grey but keeps the inversion, and raises no message about the lost table.
    ExpectShown(expected, "missing table");
    EXPECT_TRUE(Command("Farbtabelle_grau")->isChecked());
    EXPECT_TRUE(boxes.messages.empty());
}

}  // namespace
