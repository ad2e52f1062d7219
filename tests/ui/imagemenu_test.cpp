// The "Bild" menu: the image HDUs of a file listed and chosen, the planes of a cube
// stepped through, the caption naming what is shown, and the entries enabled only when
// they can act.
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/mainform_fixture.h"
#include "ui/imagemenu.h"

namespace {
const std::string kCube = VELMORA_TEST_DATA_DIR "/otherimages/cube_int16.fits";
const std::string kExtensions = VELMORA_TEST_DATA_DIR "/otherimages/empty_primary_several_ext.fits";

// Answers the list dialog with the queued rows (a cancel when none is left) and keeps the
// requests; the previous chooser returns afterwards.
class ListAnswers {
public:
    ListAnswers() : previous_(ListChoiceDialog())
    {
        ListChoiceDialog() = [this](const ListChoiceRequest& request) -> std::optional<int> {
            requests.push_back(request);
            if (rows.empty())
                return std::nullopt;
            const int row = rows.front();
            rows.erase(rows.begin());
            return row;
        };
    }
    ~ListAnswers() { ListChoiceDialog() = previous_; }

    std::vector<int> rows;
    std::vector<ListChoiceRequest> requests;

private:
    ListChooser previous_;
};

TEST(ImagePlaceText, NamesTheHduAndThePlaneWhenThereIsAChoice)
{
    const std::vector<ImageHdu> images
            = {{0, "", {5, 7, 3}, 16, false}, {2, "SCI", {33, 17}, -32, false}, {3, "", {5, 7}, 16, false}};
    struct {
        LoadedImage image;
        std::string text;
    } cases[] = {
            {{0, 1, 1, images}, ""},
            {{0, 2, 3, images}, "Ebene 2/3"},
            {{2, 1, 1, images}, "HDU 2 (SCI)"},
            {{3, 1, 1, images}, "HDU 3"},
            {{2, 4, 10, images}, "HDU 2 (SCI), Ebene 4/10"},
            {{7, 1, 1, {}}, "HDU 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImagePlaceText(c.image), c.text) << c.text;
}

TEST(ImageHduRow, GivesIndexNameAxesAndBitpix)
{
    struct {
        ImageHdu hdu;
        std::string row;
    } cases[] = {
            {{0, "", {5, 7, 3}, 16, false}, "0: 5 × 7 × 3, BITPIX 16"},
            {{2, "SCI", {2048, 4096}, -32, false}, "2 SCI: 2048 × 4096, BITPIX -32"},
            {{1, "COMPRESSED_IMAGE", {33, 17}, 32, true},
             "1 COMPRESSED_IMAGE: 33 × 17, BITPIX 32, kachelkomprimiert"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageHduRow(c.hdu), c.row);
}

class ImageMenuTest : public MainFormTest {
protected:
    // The value the readout gives for FITS pixel (x, y) of the image shown.
    double Value(int x, int y) const
    {
        const ImageDocument& document = form->Document();
        const std::int32_t bufferRow = FileRowOf(document.RowOrder(), y, document.Image().Height) - 1;
        return document.ReadPicturePixel(x - 1, bufferRow).value.physical;
    }
    bool Enabled(const char* name) const { return Command(name)->isEnabled(); }
    void ExpectEnabled(bool extension, bool next, bool previous, const std::string& when) const
    {
        EXPECT_EQ(Enabled("Erweiterung1"), extension) << when;
        EXPECT_EQ(Enabled("NaechsteEbene1"), next) << when;
        EXPECT_EQ(Enabled("VorherigeEbene1"), previous) << when;
    }
};

TEST_F(ImageMenuTest, BildFollowsAnsichtWithItsEntriesAndKeys)
{
    const QList<QAction*> menus = form->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[1]->text(), "Ansicht");
    EXPECT_EQ(menus[2]->text(), "Bild");
    EXPECT_EQ(menus[2]->menu(), Control<QMenu>(*form, "Bild1"));
    QStringList texts;
    for (const QAction* entry : menus[2]->menu()->actions())
        texts << entry->text();
    EXPECT_EQ(texts, QStringList({"Erweiterung …", "", "Nächste Ebene", "Vorherige Ebene"}));
    EXPECT_EQ(Command("NaechsteEbene1")->shortcut(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(Command("VorherigeEbene1")->shortcut(), QKeySequence(Qt::Key_PageUp));
    ExpectEnabled(false, false, false, "no image");
}

TEST_F(ImageMenuTest, PlanesOfACubeStepWithTheKeysAndShowInTheCaption)
{
    Load(kCube);
    ASSERT_TRUE(boxes.messages.empty());
    struct {
        int key;  // 0: the state after the load
        QString caption;
        double firstValue;  // astropy's value of FITS pixel (1, 1) of the plane
        bool next;
        bool previous;
    } steps[] = {
            {0, "cube_int16.fits 0-0-0 0:0 – Ebene 1/3", 119, true, false},
            {Qt::Key_PageDown, "cube_int16.fits 0-0-0 0:0 – Ebene 2/3", 1113, true, true},
            {Qt::Key_PageDown, "cube_int16.fits 0-0-0 0:0 – Ebene 3/3", 2114, false, true},
            {Qt::Key_PageDown, "cube_int16.fits 0-0-0 0:0 – Ebene 3/3", 2114, false, true},  // no further
            {Qt::Key_PageUp, "cube_int16.fits 0-0-0 0:0 – Ebene 2/3", 1113, true, true},
            {Qt::Key_PageUp, "cube_int16.fits 0-0-0 0:0 – Ebene 1/3", 119, true, false},
    };
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const auto& step : steps) {
        if (step.key != 0)
            QTest::keyClick(form.get(), Qt::Key(step.key));
        const std::string when = step.caption.toStdString();
        EXPECT_EQ(Caption(), step.caption);
        EXPECT_EQ(Value(1, 1), step.firstValue) << when;
        ExpectEnabled(false, step.next, step.previous, when);
    }
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(boxes.messages.empty());

    // Another file starts at its first image; a plain picture leaves nothing to choose. (Files
    // without DATE-OBS have the date text 0-0-0 0:0.)
    Load(WriteFits("plain.fit", {16, 3, 2, {1, 2, 3, 4, 5, 6}, {}, std::nullopt}));
    EXPECT_EQ(Caption(), "plain.fit 0-0-0 0:0");
    ExpectEnabled(false, false, false, "one image");
}

TEST_F(ImageMenuTest, ExtensionListShowsTheImageHdusAndLoadsTheOneChosen)
{
    ListAnswers answers;
    Load(kExtensions);
    ASSERT_TRUE(boxes.messages.empty());
    EXPECT_EQ(Caption(), "empty_primary_several_ext.fits 0-0-0 0:0 – HDU 2 (SCI)");
    ExpectEnabled(true, false, false, "SCI shown");

    answers.rows = {1};
    Command("Erweiterung1")->trigger();
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].title, "Erweiterung");
    EXPECT_EQ(answers.requests[0].rows,
              (std::vector<std::string> {"2 SCI: 33 × 17, BITPIX -32", "3 ERR: 5 × 7, BITPIX 16",
                                         "4 DQ: 11 × 3, BITPIX 8"}));
    EXPECT_EQ(answers.requests[0].current, 0);
    EXPECT_EQ(Caption(), "empty_primary_several_ext.fits 0-0-0 0:0 – HDU 3 (ERR)");
    EXPECT_EQ(form->Picture().Rows(), 7);
    // The header window lists the HDU shown.
    bool errListed = false;
    for (int row = 0; row < infoform->RowCount(); ++row)
        errListed = errListed
                || (infoform->Cell(0, row).trimmed() == "EXTNAME" && infoform->Cell(1, row).contains("ERR"));
    EXPECT_TRUE(errListed);

    // A cancel, or the HDU already shown, changes nothing; the list selects the one shown.
    const std::uint64_t renderings = form->Picture().Renderings();
    answers.rows = {1};
    Command("Erweiterung1")->trigger();
    Command("Erweiterung1")->trigger();
    ASSERT_EQ(answers.requests.size(), 3u);
    EXPECT_EQ(answers.requests[1].current, 1);
    EXPECT_EQ(form->Picture().Renderings(), renderings);
    EXPECT_EQ(Caption(), "empty_primary_several_ext.fits 0-0-0 0:0 – HDU 3 (ERR)");

    answers.rows = {2};
    Command("Erweiterung1")->trigger();
    EXPECT_EQ(Caption(), "empty_primary_several_ext.fits 0-0-0 0:0 – HDU 4 (DQ)");
    EXPECT_EQ(form->Picture().Rows(), 3);

    // Loading the file again starts at its first image.
    Load(kExtensions);
    EXPECT_EQ(Caption(), "empty_primary_several_ext.fits 0-0-0 0:0 – HDU 2 (SCI)");
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(ImageMenuTest, FailedLoadLeavesNothingToChoose)
{
    Load(kCube);
    ExpectEnabled(false, true, false, "cube");
    Load(Path("missing.fits"));
    ASSERT_EQ(boxes.messages.size(), 1u);
    ExpectEnabled(false, false, false, "after a failed load");
    Command("NaechsteEbene1")->trigger();  // a disabled command asks for nothing
    EXPECT_EQ(boxes.messages.size(), 1u);
}
}  // namespace
