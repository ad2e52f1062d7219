// Whole user flows through the main window's real widgets: the file dialog and the
// message boxes are answered through their seams.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <new>

#include "platform/qtdialogs.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/scoped_state.h"
#include "tests/ui/mainform_fixture.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/fitsinfo.h"
#include "ui/fitsmain1.h"
#include "ui/velmoraapp.h"

namespace {
// The ramp is 6 columns by 4 file rows, 24 pixels, small enough that every pixel can be checked
// one by one.
constexpr int kRampWidth = 6;
constexpr int kRampHeight = 4;

// 8-bit pixels 40 × row + 10 × column (file row and column from 0), the last one 255:
// MaxValue 255 and the start levels 0 and 255 show every value as its own grey.
int RampValue(int fileRow, int column)
{
    // Example: file row 2, column 3 gives 80 + 30 = 110. The largest regular value is 160 at row
    // 3, column 4, so setting the last pixel to 255 makes 255 the image's maximum and no other
    // pixel reaches it.
    return fileRow == kRampHeight - 1 && column == kRampWidth - 1 ? 255 : 40 * fileRow + 10 * column;
}

// Builds an 8-bit FITS image of the ramp with the given extra header cards. Pixels are pushed row
// by row from file row 0, so index row × kRampWidth + column holds RampValue(row, column).
FitsImage Ramp(std::vector<std::string> cards = {})
{
    FitsImage image {8, kRampWidth, kRampHeight, {}, std::move(cards), std::nullopt};
    for (int row = 0; row < kRampHeight; ++row)
        for (int column = 0; column < kRampWidth; ++column)
            image.pixels.push_back(RampValue(row, column));
    return image;
}

// Header cards with the observation date, time and object. A file carrying them gets a caption
// built from the date and time, and its header listing gains three rows; the date card's comment
// after the slash is listed in its own column.
const std::vector<std::string> kObservationCards = {
        "DATE-OBS= '2003-10-05'           / date of the observation",
        "TIME-OBS= '21:07:30'",
        "OBJECT  = 'M31     '",
};

// Qt's real message boxes for one test, the file dialog still answered by the test.
class RealMessageBoxes {
public:
    // The real application seams are installed for this object's life, but the test's file chooser
    // is kept: it is copied out first and put back after SetUpApplication, so queued dialog
    // answers still reach the load.
    RealMessageBoxes()
    {
        const OpenFileChooser testChooser = FileChooser();
        SetUpApplication();
        FileChooser() = testChooser;
    }

private:
    // A member is constructed before the constructor body runs, so this one is made while the
    // seams are still as they were before SetUpApplication.
    SavedSeams saved_;
};

// The main window as the tests below drive it.
using MainWindow = MainFormTest;

// Compares the top-left kRampWidth × kRampHeight pixels of picture with the ramp. When
// fileRowOneOnTop is true, screen row y shows file row y; otherwise the rows are reversed.
void ExpectRampPicture(const QImage& picture, bool fileRowOneOnTop)
{
    // ASSERT in a void helper returns only from the helper, but it stops the pixel loop before it
    // reads outside a picture that is too small.
    ASSERT_GE(picture.width(), kRampWidth);
    ASSERT_GE(picture.height(), kRampHeight);
    for (int y = 0; y < kRampHeight; ++y)
        for (int x = 0; x < kRampWidth; ++x) {
            // Example: with fileRowOneOnTop false, screen row 0 expects file row 3, whose greys
            // run 120, 130, … 160 and then 255.
            const int fileRow = fileRowOneOnTop ? y : kRampHeight - 1 - y;
            EXPECT_EQ(GreyAt(picture, x, y), RampValue(fileRow, x)) << "at " << x << "," << y;
        }
}

// Checks the window's start state: the panel layout in pixels, the texts and tooltips, the icons,
// the bars' ranges and start values, the status bar, and that there is no image window and no
// image.
TEST_F(MainWindow, StartsWithTheControlsOfThePanel)
{
    EXPECT_EQ(form->windowTitle(), "VELMORA");
    const QWidget* panel = Control<QWidget>(*form, "Panel1");
    EXPECT_EQ(panel->height(), 57);
    EXPECT_EQ(panel->y(), 0);

    struct {
        const char* name;
        QRect geometry;
    } sized[] = {
            {"Loadbutton", {8, 8, 25, 25}},         {"InfoButton", {64, 8, 25, 25}},
            {"Flipcheck", {224, 8, 57, 17}},        {"Upperscrollbar", {352, 24, 121, 13}},
            {"LowerScrollBar", {352, 40, 121, 13}},
    };
    // Each control must be a direct child of the panel, so a control moved into another container
    // fails here even if its geometry is the same.
    for (const auto& c : sized) {
        const QWidget* control = Control<QWidget>(*form, c.name);
        EXPECT_EQ(control->parentWidget(), panel) << c.name;
        EXPECT_EQ(control->geometry(), c.geometry) << c.name;
    }
    struct {
        const char* name;
        QPoint position;
        QString text;
    } labels[] = {
            {"Label3", {368, 8}, "Kontrasteinstellung"},
            {"Label2", {320, 24}, "Max"},
            {"LblUpper", {480, 24}, "100"},
            {"Label1", {320, 40}, "Min"},
            {"LblLower", {483, 40}, "0"},
            {"Label5", {8, 40}, "Version 1.0"},
    };
    // Labels are checked by position and text only; their size is not compared.
    for (const auto& c : labels) {
        const QLabel* label = Control<QLabel>(*form, c.name);
        EXPECT_EQ(label->parentWidget(), panel) << c.name;
        EXPECT_EQ(label->pos(), c.position) << c.name;
        EXPECT_EQ(label->text(), c.text) << c.name;
    }

    EXPECT_EQ(Flip()->text(), "Flip");
    EXPECT_TRUE(Flip()->isChecked());
    EXPECT_EQ(Button("Loadbutton")->toolTip(), "Bild laden");
    EXPECT_EQ(Button("InfoButton")->toolTip(), "FITS Header anzeigen");
    EXPECT_EQ(Flip()->toolTip(), "Vertikale Spiegelung");
    // Both tool buttons take no focus and show only an icon, and the icon's disabled pixmap at 16
    // × 16 must differ from the normal one.
    for (QToolButton* button : {Button("Loadbutton"), Button("InfoButton")}) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << "a picture, no text";
        const QIcon& icon = button->icon();
        const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
        EXPECT_EQ(normal.size(), QSize(16, 16));
        EXPECT_NE(normal, disabled) << "the disabled picture is a picture of its own";
    }
    // Both contrast bars run from 0 to 100 in steps of 1. The upper bar starts at 100 and the
    // lower at 0, which matches the start labels 100 and 0.
    for (auto [bar, start] : {std::pair {Bar("Upperscrollbar"), 100}, std::pair {Bar("LowerScrollBar"), 0}}) {
        EXPECT_EQ(bar->orientation(), Qt::Horizontal);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 1);
        EXPECT_EQ(bar->value(), start);
    }

    const QStatusBar* statusBar = Control<QStatusBar>(*form, "StatusBar1");
    const QLabel* status = Control<QLabel>(*form, "StatusPanel");
    EXPECT_TRUE(statusBar->isAncestorOf(status));
    EXPECT_EQ(status->text(), "Status");
    EXPECT_EQ(statusBar->height(), 19);
    // Before a load no image window exists, and ImageWindow() is null rather than a hidden window.
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(form->ImageWindow(), nullptr);
    EXPECT_FALSE(form->Document().HasImage());
}

// The first menu of the menu bar is Datei. Its entries are compared in order, and none of them may
// have a keyboard shortcut.
TEST_F(MainWindow, MenuDateiHoldsTheThreeCommandsWithoutShortcuts)
{
    const QList<QAction*> menus = form->menuBar()->actions();
    ASSERT_GE(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "Datei");
    QStringList items;
    for (QAction* action : Control<QMenu>(*form, "File1")->actions()) {
        items << action->text();
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(items, QStringList({"Bild laden", "Fitsheader anzeigen", "Beenden"}));
}

// Walks the focus chain from the upper bar and collects the panel's children that take Tab focus,
// stopping once three are found. They must be the two bars and then Flip, in that order.
TEST_F(MainWindow, KeyboardVisitsTheScrollBarsThenFlip)
{
    std::vector<QWidget*> order;
    const QWidget* panel = Control<QWidget>(*form, "Panel1");
    QWidget* widget = Bar("Upperscrollbar");
    // The 50-step limit ends the walk if the chain cycles without meeting three such widgets.
    for (int step = 0; step < 50 && order.size() < 3; ++step, widget = widget->nextInFocusChain())
        if (widget->parentWidget() == panel && (widget->focusPolicy() & Qt::TabFocus))
            order.push_back(widget);
    EXPECT_EQ(order, (std::vector<QWidget*> {Bar("Upperscrollbar"), Bar("LowerScrollBar"), Flip()}));
}

TEST_F(MainWindow, DialogAsksForTheFitsFilterInTheStartupDirectory)
{
    // CreateForm removes only the velmora folder under the config path, so this ini file beside it
    // survives into the new window.
    WriteFile(config.Path() + "/velmora.ini", "[File]\nStartupDir=/data/fits\n");
    CreateForm();
    // No answer is queued, so the dialog returns nothing, as a cancel does, and nothing is loaded.
    QTest::mouseClick(Button("Loadbutton"), Qt::LeftButton);  // the user cancels
    ASSERT_EQ(answers.Requests().size(), 1u);
    // The filter holds four description and pattern pairs joined by pipes, the FITS pair first.
    EXPECT_EQ(answers.Requests()[0].filter,
              "Fits Dateien (*.fit,*.fits,*.fts)|*.fit;*.fits;*.fts|BMP Dateien (*.bmp)|*.bmp|Alle "
              "Dateien|*.*|Komprimierte Dateien (*.fz,*.gz)|*.fz;*.gz");
    EXPECT_EQ(answers.Requests()[0].filterIndex, 1);
    EXPECT_EQ(answers.Requests()[0].initialDir, "/data/fits");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_TRUE(boxes.messages.empty());
}

// Loads the ramp with observation cards and checks the one window, its caption, the picture with
// file row 0 on top (Flip starts checked), the header listing, the levels from the image's maximum
// and the remembered directory.
TEST_F(MainWindow, LoadingAFitsFileShowsPictureCaptionHeaderAndLevels)
{
    Load(WriteFits("m31.fit", Ramp(kObservationCards)));
    ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(ClientArea()->subWindowList().front(), form->ImageWindow());
    // The caption is the file name, then the DATE-OBS date and the TIME-OBS hours and minutes,
    // with leading zeros dropped and the seconds left out.
    EXPECT_EQ(Caption(), "m31.fit 2003-10-5 21:7");
    // The picture box is exactly as high as the image, 4 pixels.
    EXPECT_EQ(form->ImageWindow()->PaintBox1->height(), kRampHeight);
    ExpectRampPicture(Picture(), true);

    // Header: SIMPLE BITPIX NAXIS NAXIS1 NAXIS2, the three observation cards, END.
    EXPECT_EQ(infoform->RowCount(), 10);
    // Cell takes the column first, then the row. Row 0 is the title row, so SIMPLE is in row 1 and
    // the first observation card in row 6: its value in column 1, its comment in column 2 with the
    // space after the slash, padded to 46.
    EXPECT_EQ(infoform->Cell(0, 1), "SIMPLE  ");
    EXPECT_EQ(infoform->Cell(0, 6), "DATE-OBS");
    EXPECT_EQ(infoform->Cell(1, 6), "'2003-10-05'           ");
    EXPECT_EQ(infoform->Cell(2, 6), QString(" date of the observation").leftJustified(46, ' '));
    EXPECT_EQ(infoform->Cell(0, 9), "END     ");
    EXPECT_TRUE(infoform->isHidden()) << "loading does not show the header window";

    EXPECT_EQ(LabelText("LblLower"), "0");
    EXPECT_EQ(LabelText("LblUpper"), "255");
    EXPECT_TRUE(form->Document().HasImage());
    // LastDir is the loaded file's folder with a trailing slash.
    EXPECT_EQ(form->LastDir(), files.Path() + "/");

    // A second click with nothing queued cancels; the dialog now opens in LastDir, and the window
    // and caption stay as they were.
    QTest::mouseClick(Button("Loadbutton"), Qt::LeftButton);  // cancelled: nothing changes
    ASSERT_EQ(answers.Requests().size(), 2u);
    EXPECT_EQ(answers.Requests()[1].initialDir, form->LastDir());
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Caption(), "m31.fit 2003-10-5 21:7");
}

// A second successful load destroys the first image window, which makes the QPointer null, and
// leaves one window that shows the new file.
TEST_F(MainWindow, SecondLoadReplacesTheImageWindow)
{
    Load(WriteFits("first.fit", Ramp()));
    QPointer<Timgform1> first = form->ImageWindow();
    // The menu action is triggered with nothing queued, so its dialog is cancelled.
    Command("Load1")->trigger();  // the menu item runs the same command
    EXPECT_EQ(WindowCount(), 1) << "a cancelled dialog keeps the window";

    // The size becomes 3 × 8 after Ramp filled 24 pixels, and 3 × 8 also holds 24, so the pixel
    // data still fits the header.
    FitsImage wide = Ramp({"DATE-OBS= '1999-12-31'"});
    wide.width = 3;
    wide.height = 8;
    answers.Queue(WriteFits("second.fits", wide));
    Command("Load1")->trigger();
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(ClientArea()->subWindowList().front(), form->ImageWindow());
    // Only the file name and date part are compared; this image has no TIME-OBS card, and what
    // follows the date is not checked.
    EXPECT_TRUE(Caption().startsWith("second.fits 1999-12-31 ")) << Caption().toStdString();
    EXPECT_EQ(form->ImageWindow()->PaintBox1->height(), 8);
}

// A load that fails on a file without a SIMPLE card must keep everything from the good load:
// window, caption, picture, render count, header listing and last directory, and the next dialog
// still opens there.
TEST_F(MainWindow, FailedFitsLoadLeavesPictureCaptionAndListingAlone)
{
    Load(WriteFits("good.fit", Ramp(kObservationCards)));
    const QImage picture = Picture();
    const std::uint64_t bitmap = form->Picture().Renderings();
    const int rows = infoform->RowCount();
    const QString keyword = infoform->Cell(0, 8);
    const std::string lastDir = form->LastDir();

    // The bad file sits in a different folder, so a wrongly updated LastDir would show.
    const TempFolder elsewhere;
    // One block of 'x' bytes, the size of a FITS header block, with no SIMPLE card in it.
    const std::string bad = elsewhere.Write("bad.fit", std::string(kFitsBlockSize, 'x'));  // no SIMPLE card
    QString title, text;
    // The start values differ from the expected ones, so if no box appears the checks fail.
    QMessageBox::Icon icon = QMessageBox::Critical;
    int buttons = 0;
    {
        // Real Qt boxes are used for this block only. The callback records the shown box's title,
        // text, icon and button count and clicks Ok so Load can return; real is destroyed at the
        // closing brace, before the checks.
        RealMessageBoxes real;
        WhenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // ASSERT inside the lambda leaves only the lambda; the checks below then fail on the
            // still empty title.
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = int(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        Load(bad);
    }
    EXPECT_EQ(title, "Velmora");
    EXPECT_EQ(text, "Kann FITS Datei nicht laden");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);

    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Caption(), "good.fit 2003-10-5 21:7");
    EXPECT_EQ(form->Picture().Renderings(), bitmap) << "not rendered again";
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(infoform->RowCount(), rows);
    EXPECT_EQ(infoform->Cell(0, 8), keyword);
    EXPECT_EQ(form->LastDir(), lastDir);
    QTest::mouseClick(Button("Loadbutton"), Qt::LeftButton);
    EXPECT_EQ(answers.Requests().back().initialDir, lastDir);
}

// After a failed load the next scroll-bar move shows what the failed reader left in the
// buffer, captioned with the failed file's name.
TEST_F(MainWindow, ScrollAfterAFailedHeaderShowsTheEarlierPixelsUnderTheNewName)
{
    Load(WriteFits("good.fit", Ramp(kObservationCards)));
    FitsImage refused = Ramp();
    refused.bitpix = 12;  // refused by both readers before the image size is taken
    Load(WriteFits("float.fit", refused));
    EXPECT_EQ(boxes.messages, std::vector<std::string> {"Kann FITS Datei nicht laden"});

    // A bar move renders again from the buffer. The caption takes the failed file's name with the
    // earlier date and time, and 250 is round(255 × 0.99²) = round(249.9), from the earlier
    // maximum.
    Bar("Upperscrollbar")->setValue(99);
    EXPECT_EQ(Caption(), "float.fit 2003-10-5 21:7");
    EXPECT_EQ(LabelText("LblUpper"), "250");
    ASSERT_EQ(form->Picture().PictureHeight(), kRampHeight);
    // Pixel (0,0) holds ramp value 0 and stays black, and along screen row 2 the values grow with
    // the column, so the earlier ramp is still shown.
    EXPECT_EQ(GreyAt(Picture(), 0, 0), 0);
    EXPECT_GT(GreyAt(Picture(), 5, 2), GreyAt(Picture(), 0, 2)) << "still the ramp";
}

TEST_F(MainWindow, ScrollAfterCutDataShowsTheNewSizeAndNoMore)
{
    Load(WriteFits("good.fit", Ramp()));
    // A 40 × 30 16-bit image with every pixel 500. After the failed load a bar move shows the new
    // size, with the picture box exactly 30 high and at least 40 wide.
    FitsImage cut {16, 40, 30, std::vector<std::int64_t>(40 * 30, 500), {}, std::nullopt};
    cut.dataBytes = 100;  // far fewer than the 2400 bytes the header promises
    Load(WriteFits("cut.fit", cut));
    EXPECT_EQ(boxes.messages, std::vector<std::string> {"Kann FITS Datei nicht laden"});

    // Any bar move renders again; here the lower bar moves to 1.
    Bar("LowerScrollBar")->setValue(1);
    EXPECT_TRUE(Caption().startsWith("cut.fit "));
    EXPECT_EQ(form->Picture().PictureWidth(), 40);
    EXPECT_EQ(form->Picture().PictureHeight(), 30);
    EXPECT_EQ(form->ImageWindow()->PaintBox1->height(), 30);
    EXPECT_GE(form->ImageWindow()->PaintBox1->width(), 40);
}

// After an integer image: a file whose primary holds no pixels shows its extension's image,
// never the earlier sizes; a file of tables says it holds no image and lists its header; a
// header without BITPIX fails with its reason.
TEST_F(MainWindow, FilesWithoutAPrimaryImageNeverTakeTheEarlierSizes)
{
    const std::string kinds = std::string(VELMORA_TEST_DATA_DIR) + "/fitskinds/";
    Load(WriteFits("good.fit", Ramp(kObservationCards)));
    // This file holds its image in an extension: 7 × 5 rather than the ramp's 6 × 4, and its
    // listing starts with XTENSION.
    Load(kinds + "one_ext.fits");
    // details is printed on failure because it holds the file and the reason.
    ASSERT_TRUE(boxes.messages.empty()) << boxes.details.front();
    EXPECT_EQ(form->ImageBuffer().Width, 7);
    EXPECT_EQ(form->ImageBuffer().Height, 5);
    EXPECT_EQ(form->ImageWindow()->PaintBox1->height(), 5);
    EXPECT_EQ(infoform->Cell(0, 1), "XTENSION");

    // The table-only file fails with the fixed message and a detail saying it holds no image, yet
    // its primary header is still listed.
    Load(kinds + "table_only.fits");
    EXPECT_EQ(boxes.messages, std::vector<std::string> {"Kann FITS Datei nicht laden"});
    EXPECT_EQ(boxes.details.back(), kinds + "table_only.fits\nDie Datei enthält kein Bild");
    EXPECT_EQ(infoform->Cell(0, 1), "SIMPLE  ");
    EXPECT_EQ(infoform->Cell(0, 4), "EXTEND  ");

    // An integer image is loaded again first, so a fall-back to its 6 × 4 size would show; four
    // data bytes follow the header without BITPIX.
    Load(WriteFits("good.fit", Ramp()));
    const std::string noBitpix = files.Write(
            "nobitpix.fit",
            HeaderBlocks({"SIMPLE  = T", "NAXIS   = 2", "NAXIS1  = 2", "NAXIS2  = 2", "END"}) + "abcd");
    Load(noBitpix);
    EXPECT_EQ(boxes.details.back(), noBitpix + "\nBITPIX fehlt");
}

// A bitmap after a 10-row header keeps the row count but empties columns 0 to 2 of rows 1 to 9;
// the title row, with Keyword, stays.
TEST_F(MainWindow, BmpLoadEmptiesTheHeaderRowsAndKeepsTheirCount)
{
    Load(WriteFits("m31.fit", Ramp(kObservationCards)));
    ASSERT_EQ(infoform->RowCount(), 10);
    Load(WriteBmp("moon.bmp", 7, 3));
    ASSERT_TRUE(boxes.messages.empty());
    EXPECT_EQ(infoform->RowCount(), 10);
    for (int row = 1; row < 10; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(infoform->Cell(column, row), "");
    EXPECT_EQ(infoform->Cell(0, 0), "Keyword");
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(Caption().startsWith("moon.bmp "));
    EXPECT_EQ(form->Picture().PictureHeight(), 3);
}

TEST_F(MainWindow, BmpAsFirstImageLeavesTheFiveStartRows)
{
    Load(WriteBmp("first.BMP", 4, 2));
    ASSERT_TRUE(boxes.messages.empty());
    EXPECT_EQ(infoform->RowCount(), 5);
    EXPECT_TRUE(Caption().startsWith("first.BMP "));
}

TEST_F(MainWindow, LoadFailuresNameTheReaderTheFileNameChose)
{
    struct {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
            {"BMP in mixed case goes to the FITS reader", WriteBmp("picture.Bmp", 4, 4),
             "Kann FITS Datei nicht laden"},
            {"not a bitmap", Path("fake.bmp"), "Kann BMP Datei nicht laden"},
            {"missing FITS file", Path("missing.fits"), "Kann FITS Datei nicht laden"},
    };
    // Written after the cases are built, since Path only names the file and does not create it.
    WriteFile(Path("fake.bmp"), "this is no bitmap");
    for (const auto& c : cases) {
        // Cleared for each case, so every case expects exactly one message.
        boxes.messages.clear();
        Load(c.file);
        EXPECT_EQ(boxes.messages, std::vector<std::string> {c.message}) << c.name;
        EXPECT_EQ(WindowCount(), 0) << c.name;
        EXPECT_FALSE(form->Document().HasImage()) << c.name;
        EXPECT_EQ(form->LastDir(), "") << c.name;
    }
}

// Before any image, the bars and Flip change only their own state: the labels stay at 100 and 0,
// and no rendering happens.
TEST_F(MainWindow, ControlsBeforeTheFirstLoadOnlyMoveThemselves)
{
    const std::uint64_t bitmap = form->Picture().Renderings();
    Bar("Upperscrollbar")->setValue(30);
    QTest::mouseClick(Bar("LowerScrollBar"), Qt::LeftButton, {}, QPoint(116, 6));  // right arrow
    Flip()->click();
    EXPECT_EQ(Bar("Upperscrollbar")->value(), 30);
    // The click on the right arrow moves the lower bar one single step, from 0 to 1.
    EXPECT_EQ(Bar("LowerScrollBar")->value(), 1);
    EXPECT_FALSE(Flip()->isChecked());
    EXPECT_EQ(LabelText("LblUpper"), "100");
    EXPECT_EQ(LabelText("LblLower"), "0");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(form->Picture().Renderings(), bitmap);
    EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
}

// With Flip unchecked before the load, the very first rendering already shows the last file row on
// top.
TEST_F(MainWindow, UncheckedFlipShowsTheFileRowsBottomUp)
{
    Flip()->click();
    Load(WriteFits("m31.fit", Ramp()));
    ExpectRampPicture(Picture(), false);
}

// Each click toggles Flip and renders again; two clicks bring back file row 0 on top, and the
// upper level stays 255.
TEST_F(MainWindow, EveryFlipClickRendersTheRowsReversed)
{
    Load(WriteFits("m31.fit", Ramp()));
    const std::uint64_t before = form->Picture().Renderings();
    ExpectRampPicture(Picture(), true);

    Flip()->click();
    EXPECT_FALSE(Flip()->isChecked());
    EXPECT_NE(form->Picture().Renderings(), before) << "rendered anew";
    ExpectRampPicture(Picture(), false);

    Flip()->click();
    ExpectRampPicture(Picture(), true);
    EXPECT_EQ(LabelText("LblUpper"), "255");
}

TEST_F(MainWindow, ScrollBarsSetTheLevelsAndRenderAgain)
{
    Load(WriteFits("m31.fit", Ramp()));
    const std::uint64_t before = form->Picture().Renderings();
    Bar("Upperscrollbar")->setValue(50);  // 255 × 0.25 = 63.75 → 64
    EXPECT_EQ(LabelText("LblUpper"), "64");
    EXPECT_NE(form->Picture().Renderings(), before);
    // Values from 64 up are white now; 40 maps to round(40 × 255/64) = 159.
    EXPECT_EQ(GreyAt(Picture(), 4, 0), 159);
    // Pixel (0,2) holds ramp value 80, above the upper level of 64, so it shows white.
    EXPECT_EQ(GreyAt(Picture(), 0, 2), 255);

    // Both bars at 50 make the lower level equal to the upper, 64.
    Bar("LowerScrollBar")->setValue(50);
    EXPECT_EQ(LabelText("LblLower"), "64");
    const DisplayLevels levels = form->Getlevels();
    EXPECT_EQ(levels.lower, levels.upper);
}

// One example: the image's largest value, the position both bars are set to, and the label both
// must then show.
struct LevelCase {
    int maxValue;
    int position;
    const char* label;
};

// Names a case in gtest output as its maximum and position, for example 1000 at 15.
void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.maxValue << " at " << c.position; }

class LevelLabels : public MainWindow, public ::testing::WithParamInterface<LevelCase> { };

// The label is round(maxValue × (position/100)²), halves rounded up: 1000 at 15 gives 22.5 → 23,
// 1000 at 85 gives 722.5 → 723, and 65535 at 10 gives 655.35 → 655.
TEST_P(LevelLabels, ShowMaxValueTimesTheSquaredPosition)
{
    const LevelCase& c = GetParam();
    // A 2 × 1 image whose largest value is maxValue.
    FitsImage image {16, 2, 1, {0, c.maxValue}, {}, std::nullopt};
    // A signed 16-bit pixel cannot hold values above 32767, so the pixels are stored 32768 lower
    // and BZERO 32768 adds it back, which gives physical values 0 and maxValue.
    if (c.maxValue > 32767) {
        image.pixels = {-32768, c.maxValue - 32768};
        image.extraCards = {ValueCard("BZERO", "32768")};
    }
    // Images whose maximum is at most 255 are written as 8-bit.
    if (c.maxValue <= 255)
        image.bitpix = 8;
    Load(WriteFits("levels.fit", image));
    ASSERT_TRUE(form->Document().HasImage());
    // Both bars at the same position must show the same label.
    Bar("Upperscrollbar")->setValue(c.position);
    Bar("LowerScrollBar")->setValue(c.position);
    EXPECT_EQ(LabelText("LblUpper"), c.label);
    EXPECT_EQ(LabelText("LblLower"), c.label);
}

INSTANTIATE_TEST_SUITE_P(Examples, LevelLabels,
                         ::testing::Values(LevelCase {1000, 15, "23"}, LevelCase {1000, 35, "123"},
                                           LevelCase {1000, 45, "203"}, LevelCase {1000, 55, "303"},
                                           LevelCase {1000, 65, "423"}, LevelCase {1000, 85, "723"},
                                           LevelCase {65535, 100, "65535"}, LevelCase {65535, 10, "655"},
                                           LevelCase {65535, 0, "0"}, LevelCase {255, 50, "64"}),
                         [](const auto& info) {
                             // Test names such as Max1000At15; gtest accepts only letters, digits
                             // and underscores in parameter names.
                             return "Max" + std::to_string(info.param.maxValue) + "At"
                                     + std::to_string(info.param.position);
                         });

// The info button and the menu command each bring the header window up, whether it is hidden,
// minimised or closed.
TEST_F(MainWindow, HeaderCommandShowsAHiddenOrMinimisedHeaderWindowInFront)
{
    ASSERT_TRUE(infoform->isHidden());
    QTest::mouseClick(Button("InfoButton"), Qt::LeftButton);
    EXPECT_TRUE(infoform->isVisible());
    EXPECT_FALSE(infoform->isMinimized());

    infoform->showMinimized();
    ASSERT_TRUE(infoform->isMinimized());
    Command("Fitsheaderanzeigen1")->trigger();
    EXPECT_TRUE(infoform->isVisible());
    EXPECT_FALSE(infoform->isMinimized());

    infoform->close();
    EXPECT_TRUE(infoform->isHidden());
    Command("Fitsheaderanzeigen1")->trigger();
    EXPECT_TRUE(infoform->isVisible());
}

// Exit1 closes the window with no confirmation box.
TEST_F(MainWindow, BeendenClosesTheMainWindowWithoutAsking)
{
    Command("Exit1")->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes.messages.empty());
}

// An exception thrown out of a command that the event loop reached is shown in an error box, and
// afterwards the window still loads files.
TEST_F(MainWindow, ErrorEscapingACommandIsShownAndTheProgramGoesOn)
{
    const SavedSeams seams;
    // The chooser throws std::bad_alloc, so the load stops before any file is read.
    FileChooser() = [](const OpenFileRequest&) -> std::optional<std::string> { throw std::bad_alloc(); };
    // The command runs from the event loop, through the application object, whose guard
    // shows the error.
    QTimer::singleShot(0, Command("Load1"), &QAction::trigger);
    // Waits 20 ms so that the zero-delay timer fires and the command runs inside the event loop.
    QTest::qWait(20);
    EXPECT_EQ(boxes.errors, std::vector<std::string> {"Nicht genügend Arbeitsspeicher"});
    EXPECT_EQ(WindowCount(), 0);

    // This fresh DialogAnswers with one queued file answers the next click; a single new window
    // with that file shows the program went on.
    DialogAnswers working;
    working.Queue(WriteFits("after.fit", Ramp()));
    QTest::mouseClick(Button("Loadbutton"), Qt::LeftButton);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(Caption().startsWith("after.fit "));
}

// A 64 × 48 8-bit image with values (3 × column + 2 × row) mod 200 and the last pixel 255. A grab
// of the whole main window must show them at the picture box's place.
TEST_F(MainWindow, ScreenshotOfTheMainWindowHoldsThePicture)
{
    FitsImage big = Ramp();
    big.width = 64;
    big.height = 48;
    big.pixels.clear();
    for (int row = 0; row < 48; ++row)
        for (int column = 0; column < 64; ++column)
            big.pixels.push_back(row == 47 && column == 63 ? 255 : (3 * column + 2 * row) % 200);
    Load(WriteFits("shot.fit", big));
    // Gives the window time to paint before the grab.
    QTest::qWait(50);

    const QImage shot = Grab(*form);
    // The picture box's origin in main-window coordinates; the sample points below are offsets
    // from it.
    const QPoint origin = form->ImageWindow()->PaintBox1->mapTo(form.get(), QPoint(0, 0));
    // The whole 64 × 48 picture must lie inside the grab before any pixel is read.
    ASSERT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(QRect(origin, QSize(64, 48))));
    // Sample points: (10,5) expects 40, (30,40) expects 170, and (62,47) expects 280 mod 200 = 80.
    for (QPoint p : {QPoint(0, 0), QPoint(10, 5), QPoint(63, 0), QPoint(30, 40), QPoint(62, 47)})
        EXPECT_EQ(GreyAt(shot, origin.x() + p.x(), origin.y() + p.y()), (3 * p.x() + 2 * p.y()) % 200)
                << p.x() << "," << p.y();
    EXPECT_EQ(GreyAt(shot, origin.x() + 63, origin.y() + 47), 255);
}
// The arrow keys move a focused contrast thumb the way they point.
TEST_F(MainWindow, ArrowKeysMoveTheContrastThumbsTheWayTheyPoint)
{
    // For each bar, Right adds one single step and Left takes one away: 50 → 51 → 49.
    for (const char* name : {"Upperscrollbar", "LowerScrollBar"}) {
        SCOPED_TRACE(name);
        QScrollBar* bar = Bar(name);
        bar->setValue(50);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(bar->value(), 51);
        QTest::keyClick(bar, Qt::Key_Left);
        QTest::keyClick(bar, Qt::Key_Left);
        EXPECT_EQ(bar->value(), 49);
    }
}

// A focused scroll bar looks different from the same bar without the focus.
TEST_F(MainWindow, AFocusedContrastBarShowsIt)
{
    QScrollBar* bar = Bar("LowerScrollBar");
    // Focus goes to the other bar first so that this bar's unfocused look is grabbed;
    // processEvents lets each focus change repaint before the grab.
    Bar("Upperscrollbar")->setFocus();
    QApplication::processEvents();
    const QImage unfocused = Grab(*bar);
    bar->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_NE(Grab(*bar), unfocused);
}

// Drags data onto the middle of area in form and drops it there; true when the drag was taken.
bool DragAndDrop(QWidget& form, const QWidget& area, QMimeData& data)
{
    // The point is the centre of area's geometry, which is in its parent's coordinates, and both
    // events go to form directly rather than to the widget under the point.
    const QPoint where = area.geometry().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    // The drop is sent even when the enter event was refused; the result tells only whether the
    // enter event was accepted.
    return enter.isAccepted();
}

// A file dropped on the window opens as if chosen in the dialog.
TEST_F(MainWindow, ADroppedFileOpens)
{
    // A local file URL dropped on the client area loads the file as a dialog choice would, without
    // any request to the dialog.
    const std::string name = WriteFits("dropped.fit", Ramp(kObservationCards));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
    EXPECT_TRUE(DragAndDrop(*form, *ClientArea(), data));
    EXPECT_TRUE(form->Document().HasImage());
    EXPECT_EQ(Caption(), "dropped.fit 2003-10-5 21:7");
    EXPECT_EQ(infoform->Cell(0, 1), "SIMPLE  ");
    EXPECT_TRUE(answers.Requests().empty()) << "no dialog";
}

// The dropped name keeps its bytes: one that is not UTF-8, and a "%" of its own.
TEST_F(MainWindow, ADroppedFileOpensWhateverTheBytesOfItsName)
{
    // One name holds bytes that are not UTF-8, the other the characters %25; the loaded FileName
    // must equal the name as written, byte for byte.
    for (const char* base : {"m31-\xe9\xff.fit", "100%25.fit"}) {
        SCOPED_TRACE(base);
        const std::string name = WriteFits(base, Ramp(kObservationCards));
        QMimeData data;
        // Every byte except '/' that needs it, % included, becomes %XX, so the URL decodes back to
        // the exact bytes of the name.
        data.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(name).toPercentEncoding("/"))});
        EXPECT_TRUE(DragAndDrop(*form, *ClientArea(), data));
        EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
        EXPECT_EQ(form->ImageBuffer().FileName, name);
        EXPECT_EQ(form->ImageBuffer().Width, kRampWidth);
    }
}

// Anything but one local file is not taken.
TEST_F(MainWindow, DropsOfOtherThingsAreRefused)
{
    // Three kinds are refused: plain text, two URLs at once, and a URL that is not a local file.
    // Only the enter event is sent, and none may be accepted.
    QMimeData text;
    text.setText("m31.fit");
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile("/a.fit"), QUrl::fromLocalFile("/b.fit")});
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/m31.fit")});
    for (QMimeData* data : {&text, &two, &remote}) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
}

// A failed load says which file and why, below the fixed text.
TEST_F(MainWindow, FailedLoadNamesTheFileAndTheReason)
{
    // Each failure adds one entry to messages and one to details. A detail is the path, a line
    // break, then the reason.
    const std::string missing = Path("missing.fit");
    Load(missing);
    EXPECT_EQ(boxes.messages, std::vector<std::string> {"Kann FITS Datei nicht laden"});
    EXPECT_EQ(boxes.details, std::vector<std::string> {missing + "\nDie Datei existiert nicht"});
    const std::string bmp = files.Write("text.bmp", "not a bitmap");
    Load(bmp);
    ASSERT_EQ(boxes.details.size(), 2u);
    EXPECT_EQ(boxes.messages.back(), "Kann BMP Datei nicht laden");
    EXPECT_EQ(boxes.details.back(), bmp + "\nKeine BMP-Datei");
}

// A header of 200 cards is listed whole and its pixels are the file's.
TEST_F(MainWindow, LongHeaderShowsAllItsCardsAndItsPixels)
{
    // Three observation cards plus 190 HISTORY cards: the listing is the title row, 5 fixed cards,
    // these 193 and END, 200 rows in all.
    std::vector<std::string> cards = kObservationCards;
    for (int i = 0; i < 190; ++i)
        cards.push_back("HISTORY card " + std::to_string(i));
    Load(WriteFits("long.fit", Ramp(cards)));
    ASSERT_TRUE(form->Document().HasImage());
    EXPECT_EQ(infoform->RowCount(), 1 + 5 + static_cast<int>(cards.size()) + 1);
    EXPECT_EQ(infoform->Cell(0, infoform->RowCount() - 1), "END     ");
    ExpectRampPicture(Picture(), true);
}
}  // namespace

// A float image's bars span its defined values in physical units, and the labels say them
// exactly: at 0 and 100 the darkest pixel is black and the brightest white.
TEST_F(MainWindow, FloatImageBarsSpanItsDefinedValues)
{
    // Bars at 100 and 0 span the smallest and largest defined values, and the labels print them
    // with all their digits.
    Load(VELMORA_TEST_DATA_DIR "/otherimages/float32_nan.fits");
    ASSERT_EQ(WindowCount(), 1);
    Bar("Upperscrollbar")->setValue(100);
    Bar("LowerScrollBar")->setValue(0);
    EXPECT_EQ(LabelText("LblLower"), "92.68226623535156");
    EXPECT_EQ(LabelText("LblUpper"), "997.5338134765625");

    const QImage shown = Grab(*form->ImageWindow()->PaintBox1);
    int darkest = 255;
    int brightest = 0;
    // Scans the 33 × 17 area of the picture and skips pixels of colour (255, 0, 255), the
    // undefined ones, when finding the darkest and brightest grey.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) {
            if (shown.pixelColor(x, y) == QColor(255, 0, 255))
                continue;  // undefined
            darkest = std::min(darkest, GreyAt(shown, x, y));
            brightest = std::max(brightest, GreyAt(shown, x, y));
        }
    EXPECT_EQ(darkest, 0);
    EXPECT_EQ(brightest, 254) << "the top index below the undefined pixels' colour";
}

// The commands that act on the image wait for one: greyed out before the first image and
// after a first load that failed, usable once an image is shown.
TEST_F(MainWindow, ImageCommandsAreEnabledOnceAnImageIsShown)
{
    // The first list stays disabled until an image is shown; every command in the second list is
    // enabled at all times.
    const char* const imageCommands[] = {"Vergroessern1", "Verkleinern1", "Originalgroesse1", "GanzesBild1",
                                         "Auto_zscale",   "Auto_minmax",  "Auto_p99.9",       "Auto_p98"};
    const char* const alwaysCommands[]
            = {"Load1", "Fitsheaderanzeigen1", "Histogramm1", "Uebersicht1", "Stretch_sqrt"};
    const auto expectEnabled = [&](bool enabled, const char* when) {
        for (const char* name : imageCommands)
            EXPECT_EQ(Command(name)->isEnabled(), enabled) << name << " " << when;
        for (const char* name : alwaysCommands)
            EXPECT_TRUE(Command(name)->isEnabled()) << name << " " << when;
    };
    expectEnabled(false, "at the start");
    // A failed first load leaves the image commands disabled, while a failed load after a good one
    // keeps them enabled because the image window stays.
    Load(Path("missing.fits"));
    expectEnabled(false, "after a failed first load");
    Load(WriteFits("m31.fit", Ramp()));
    expectEnabled(true, "with an image");
    Load(Path("missing.fits"));
    expectEnabled(true, "after a failed load, the image window still there");
}

// Levels set in physical units hold for a float image too: the labels say them exactly and
// the picture follows; a bar moved sets only its own level, both moved rule again.
TEST_F(MainWindow, PhysicalLevelsSetDirectlyHoldForAFloatImage)
{
    Load(VELMORA_TEST_DATA_DIR "/otherimages/float32_nan.fits");
    ASSERT_EQ(WindowCount(), 1);
    const QImage before = Grab(*form->ImageWindow()->PaintBox1);
    // The upper label as the bar at 100 gives it, compared again once the bar is moved back.
    const QString barUpper = LabelText("LblUpper");
    // Sets both levels directly in physical units; the labels show them exactly and the picture
    // changes.
    form->SetPhysicalLevels({500.25, 600.5});
    EXPECT_EQ(LabelText("LblLower"), "500.25");
    EXPECT_EQ(LabelText("LblUpper"), "600.5");
    EXPECT_NE(Grab(*form->ImageWindow()->PaintBox1), before);

    // Setting a bar to the value it already has emits no change, so each bar is moved away and
    // back to make it count as moved.
    Bar("Upperscrollbar")->setValue(99);  // a move; at rest the bars are at 100 and 0
    Bar("Upperscrollbar")->setValue(100);
    EXPECT_EQ(LabelText("LblLower"), "500.25") << "the other level stays";
    EXPECT_EQ(LabelText("LblUpper"), barUpper);
    // Once both bars have moved, both levels come from the bars again and the picture equals the
    // first one.
    Bar("LowerScrollBar")->setValue(1);
    Bar("LowerScrollBar")->setValue(0);
    EXPECT_EQ(LabelText("LblLower"), "92.68226623535156") << "both bars moved rule again";
    EXPECT_EQ(Grab(*form->ImageWindow()->PaintBox1), before);
}

// A load may name the HDU and plane: the window shows that plane and the document tells
// which it is.
TEST_F(MainWindow, LoadOfAChosenPlaneShowsThatPlane)
{
    const std::string cube = VELMORA_TEST_DATA_DIR "/fitskinds/cube_int16.fits";
    // ImageChoice {0, 2} asks for plane 2 of HDU 0. The document then reports 2 as the chosen and
    // the loaded plane, and 3 planes in the cube.
    form->LoadImage(cube, ImageChoice {0, 2});
    ASSERT_TRUE(boxes.messages.empty());
    EXPECT_EQ(form->Document().Choice().plane, 2);
    EXPECT_EQ(form->Document().Loaded().plane, 2);
    EXPECT_EQ(form->Document().Loaded().planeCount, 3);
    EXPECT_EQ(form->Document().ReadPicturePixel(0, 0).value.physical, -15)
            << "astropy's first pixel of plane 2";
    EXPECT_TRUE(Caption().startsWith("cube_int16.fits ")) << Caption().toStdString();
}
