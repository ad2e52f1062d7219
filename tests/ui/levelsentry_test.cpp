// "Grenzen eingeben …": levels typed in the units of the readout, set as an automatic
// choice sets them, shown by the labels and offered again by the dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/ui/mainform_fixture.h"
#include "ui/levelsentry.h"

namespace {
TEST(ParseLevelText, TakesDecimalNumbersWithPointOrComma)
{
    struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
            {"12", 12},
            {"-3,25", -3.25},
            {" 0.5 ", 0.5},
            {"+7", 7},
            {"1e4", 1e4},
            {"-1.5E-3", -1.5e-3},
            {".5", 0.5},
            {"", std::nullopt},
            {"  ", std::nullopt},
            {"abc", std::nullopt},
            {"12a", std::nullopt},
            {"1,2,3", std::nullopt},
            {"1.000,5", std::nullopt},
            {"nan", std::nullopt},
            {"inf", std::nullopt},
            {"1e999", std::nullopt},
            {"0x10", std::nullopt},
            {"--1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLevelText(c.text), c.value) << '"' << c.text << '"';
}

// Answers the levels dialog with the queued texts (a cancel when none are left) and keeps
// the requests; the previous editor returns afterwards.
class FieldAnswers {
public:
    FieldAnswers() : previous_(TextFieldsDialog())
    {
        TextFieldsDialog()
                = [this](const TextFieldsRequest& request) -> std::optional<std::vector<std::string>> {
            requests.push_back(request);
            if (answers.empty())
                return std::nullopt;
            std::vector<std::string> texts = answers.front();
            answers.erase(answers.begin());
            return texts;
        };
    }
    ~FieldAnswers() { TextFieldsDialog() = previous_; }

    // The texts the last request showed.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const TextField& field : requests.back().fields)
            texts.push_back(field.text);
        return texts;
    }

    std::vector<std::vector<std::string>> answers;
    std::vector<TextFieldsRequest> requests;

private:
    TextFieldsEditor previous_;
};

class TypedLevels : public MainFormTest {
protected:
    // The user types lower and upper into the dialog and presses OK.
    void Type(const std::string& lower, const std::string& upper)
    {
        dialog.answers.push_back({lower, upper});
        Command("GrenzenEingeben1")->trigger();
    }
    // What the dialog offers when opened now (cancelled).
    std::vector<std::string> Offered()
    {
        Command("GrenzenEingeben1")->trigger();
        return dialog.Shown();
    }
    std::vector<std::string> Labels() const
    {
        return {LabelText("LblLower").toStdString(), LabelText("LblUpper").toStdString()};
    }
    std::vector<std::string> ToolTips() const
    {
        return {Control<QLabel>(*form, "LblLower")->toolTip().toStdString(),
                Control<QLabel>(*form, "LblUpper")->toolTip().toStdString()};
    }

    FieldAnswers dialog;
};

// 16-bit pixels 0 .. 3999 and the scaling cards of each case.
FitsImage Frame16(std::vector<std::string> cards)
{
    FitsImage image {16, 40, 100, {}, std::move(cards), std::nullopt};
    for (int k = 0; k < 4000; ++k)
        image.pixels.push_back(k);
    return image;
}

TEST_F(TypedLevels, RoundTripThroughTheLabelsInTheUnitsOfTheReadout)
{
    struct {
        const char* what;
        std::vector<std::string> cards;
        std::string lower, upper;         // typed
        std::vector<std::string> labels;  // the levels the labels show, as the dialog offers them next
        std::vector<std::string> held;    // the held levels in the labels' tooltips, where they differ
    } cases[] = {
            {"unscaled", {}, "120", "3000", {"120", "3000"}, {"", ""}},
            {"unscaled, half to even", {}, "120,5", "2999.5", {"120", "3000"}, {"", ""}},
            {"lower above upper", {}, "3000", "120", {"3000", "120"}, {"", ""}},
            {"BSCALE 0.5, BZERO 100",
             {ValueCard("BSCALE", "0.5"), ValueCard("BZERO", "100")},
             "110",
             "1099.5",
             {"110", "1099.5"},
             {"Gespeicherter Wert: 20", "Gespeicherter Wert: 1999"}},
            {"BSCALE 0.5, stored values half to even",
             {ValueCard("BSCALE", "0.5"), ValueCard("BZERO", "100")},
             "110.25",
             "110.75",
             {"110", "111"},
             {"Gespeicherter Wert: 20", "Gespeicherter Wert: 22"}},
            {"unsigned 16 bit",
             {ValueCard("BZERO", "32768")},
             "32800",
             "35000",
             {"32800", "35000"},
             {"", ""}},
    };
    for (const auto& c : cases) {
        Load(WriteFits(std::string("frame") + std::to_string(&c - cases) + ".fit", Frame16(c.cards)));
        ASSERT_TRUE(boxes.messages.empty()) << c.what;
        Type(c.lower, c.upper);
        EXPECT_EQ(Labels(), c.labels) << c.what;
        EXPECT_EQ(ToolTips(), c.held) << c.what;
        EXPECT_EQ(Offered(), c.labels) << c.what;
    }
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(TypedLevels, FloatImageTakesTheNumbersAsTheyAreUntilABarMoves)
{
    Load(VELMORA_TEST_DATA_DIR "/otherimages/float32_nan.fits");
    ASSERT_TRUE(boxes.messages.empty());
    EXPECT_EQ(Offered(), (std::vector<std::string> {"92.68226623535156", "997.5338134765625"}));

    Type("300.25", "300.5");
    EXPECT_EQ(Labels(), (std::vector<std::string> {"300.25", "300.5"}));
    EXPECT_EQ(Offered(), (std::vector<std::string> {"300.25", "300.5"}));
    // The bars went to the positions nearest the levels without taking over.
    EXPECT_EQ(Bar("LowerScrollBar")->value(), Bar("Upperscrollbar")->value());
    // Every defined pixel is black or white now, all but the undefined ones.
    const QImage shown = Picture();
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            if (shown.pixelColor(x, y) != QColor(255, 0, 255)) {
                const int grey = GreyAt(shown, x, y);
                EXPECT_TRUE(grey == 0 || grey == 254) << x << "," << y << ": " << grey;
            }

    Bar("Upperscrollbar")->setValue(100);
    Bar("LowerScrollBar")->setValue(0);
    EXPECT_EQ(Labels(), (std::vector<std::string> {"92.68226623535156", "997.5338134765625"}));
}

TEST_F(TypedLevels, TextThatIsNoNumberIsRefusedAndOfferedAgain)
{
    Load(WriteFits("frame.fit", Frame16({})));
    Type("100", "2000");
    dialog.answers.push_back({"abc", "900"});
    dialog.answers.push_back({"150", "9 00"});
    Command("GrenzenEingeben1")->trigger();  // refused twice, then cancelled
    EXPECT_EQ(boxes.messages, (std::vector<std::string> {"„abc“ ist keine Zahl", "„9 00“ ist keine Zahl"}));
    ASSERT_EQ(dialog.requests.size(), 4u);
    EXPECT_EQ(dialog.Shown(), (std::vector<std::string> {"150", "9 00"})) << "the texts as typed";
    EXPECT_EQ(dialog.requests[1].title, "Grenzen eingeben");
    EXPECT_EQ(Labels(), (std::vector<std::string> {"100", "2000"})) << "unchanged";
}

TEST_F(TypedLevels, NothingWithoutAnImage)
{
    Type("1", "2");
    EXPECT_TRUE(dialog.requests.empty());
    EXPECT_FALSE(form->Document().HasImage());
}
}  // namespace
