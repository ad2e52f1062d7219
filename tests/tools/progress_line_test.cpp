// The batch's progress line: its text, and what reaches the terminal as files finish and
// other lines are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/progress_line.h"

namespace {

// One row of the table: the counts and elapsed seconds handed to ProgressLine::Text and the exact
// text it must return; name becomes the suffix of the test's name, so it must be a valid test
// name.
struct TextCase {
    const char* name;
    std::size_t done, failed, total;
    double seconds;
    const char* text;
};

class ProgressText : public testing::TestWithParam<TextCase> { };

TEST_P(ProgressText, SaysDoneFailedRateAndTimeLeft)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(ProgressLine::Text(c.done, c.failed, c.total, c.seconds), c.text);
}

// The rate is done over seconds and the time left is (total - done) / rate, rounded up to whole
// seconds. Traced through the cases: 5 in 2 s is 2.5 files/s, and 5 left take 2 s. 6 in 3 s is
// 2.0, and 4 left take 2 s. 1 in 0.5 s is 2.0, and 3 left take 1.5 s, shown as 0:02. 10 in 6 s is
// 1.67, shown as 1.7, and 990 left take 594 s, which is 9:54. 9999 s is 2:46:39. With nothing done
// or no time passed, only the count is shown.
INSTANTIATE_TEST_SUITE_P(
        Lines, ProgressText,
        testing::Values(TextCase {"NothingDoneYet", 0, 0, 10, 3.0, "velmora-render: 0/10 files"},
                        TextCase {"NoTimePassed", 4, 0, 10, 0.0, "velmora-render: 4/10 files"},
                        TextCase {"RateAndSecondsLeft", 5, 0, 10, 2.0,
                                  "velmora-render: 5/10 files, 2.5 files/s, 0:02 left"},
                        TextCase {"FailuresCounted", 6, 2, 10, 3.0,
                                  "velmora-render: 6/10 files, 2 failed, 2.0 files/s, 0:02 left"},
                        TextCase {"PartSecondsRoundedUp", 1, 0, 4, 0.5,
                                  "velmora-render: 1/4 files, 2.0 files/s, 0:02 left"},
                        TextCase {"MinutesLeft", 10, 0, 1000, 6.0,
                                  "velmora-render: 10/1000 files, 1.7 files/s, 9:54 left"},
                        TextCase {"HoursLeft", 1, 0, 10000, 1.0,
                                  "velmora-render: 1/10000 files, 1.0 files/s, 2:46:39 left"},
                        TextCase {"AllDone", 8, 0, 8, 4.0,
                                  "velmora-render: 8/8 files, 2.0 files/s, 0:00 left"}),
        [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// What the line writes to a stream, read back after each step.
class Terminal {
public:
    // A temporary file opened for update and removed on close, so the same stream can be written
    // by the line and then read back by Written.
    Terminal() : file_(std::tmpfile()) { }
    ~Terminal() { std::fclose(file_); }
    std::FILE* Stream() const { return file_; }
    // Flushes so buffered output reaches the file, then reads from the start to the end. The
    // position is left at end of file, so the line's later writes append after the text already
    // read. Reading up to EOF is what lets output follow input on an update stream without a seek.
    std::string Written() const
    {
        std::fflush(file_);
        std::string text;
        std::rewind(file_);
        // c is an int so that EOF stays apart from the byte 0xFF.
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text.push_back(static_cast<char>(c));
        return text;
    }

private:
    std::FILE* file_;
};

// With false as the third argument, Tick and FileDone put nothing on the stream; only Print's
// text, ended by a newline, appears. The inner block ends the line's life before the stream is
// read.
TEST(ProgressLine, WithoutATerminalOnlyPrintedLinesAppear)
{
    Terminal terminal;
    {
        ProgressLine line(terminal.Stream(), 3, false);
        line.FileDone(false);
        line.Tick();
        line.Print("velmora-render: a.fits: Keine FITS-Datei");
        line.FileDone(true);
        line.Tick();
    }
    EXPECT_EQ(terminal.Written(), "velmora-render: a.fits: Keine FITS-Datei\n");
}

TEST(ProgressLine, PrintedLinesGoAboveTheLineWhichIsErasedAtTheEnd)
{
    Terminal terminal;
    ProgressLine line(terminal.Stream(), 3, true);
    line.Tick();
    // A carriage return goes back to column 0; the text follows, then ESC [K clears the rest of
    // the row, so a shorter redraw leaves no old characters behind.
    const std::string drawn = "\rvelmora-render: 0/3 files\x1b[K";
    EXPECT_EQ(terminal.Written(), drawn);

    line.FileDone(true);
    line.Print("velmora-render: b.fits: Lesefehler");
    // Print first writes this carriage return and clear, so the printed text takes the progress
    // line's place on that row.
    const std::string erase = "\r\x1b[K";
    const std::string afterPrint = drawn + erase + "velmora-render: b.fits: Lesefehler\n";
    const std::string written = terminal.Written();
    ASSERT_EQ(written.substr(0, afterPrint.size()), afterPrint);
    // Right after the printed line, the progress line is drawn again with the counts as
    // FileDone(true) left them: 1 of 3 done and 1 failed.
    EXPECT_EQ(written.find("\rvelmora-render: 1/3 files, 1 failed", afterPrint.size()), afterPrint.size())
            << "the line is drawn again below the printed one";

    line.Finish();
    const std::string finished = terminal.Written();
    // Finish ends with the erase, leaving the row empty.
    EXPECT_EQ(finished.substr(finished.size() - erase.size()), erase);
    // After Finish, Tick draws nothing and Print writes its text bare, without the erase in front.
    line.Tick();
    line.Print("later");
    EXPECT_EQ(terminal.Written(), finished + "later\n") << "nothing is drawn after Finish";
}

}  // namespace
