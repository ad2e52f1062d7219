#pragma once
// Helpers of the window tests: FITS files written byte by byte, header card areas, and
// stand-ins that answer the file dialog and record the message boxes.
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/imgbuffer.h"
#include "platform/messages.h"
#include "platform/opendialog.h"
#include "ui/imgwin.h"

// One 80-character card: text padded with blanks (or cut) to 80 characters.
std::string Card(const std::string& text);
// A card "KEYWORD = value" with the value right-aligned to column 30, as FITS writes numbers.
std::string ValueCard(const std::string& keyword, const std::string& value);

// A header card area holding the given cards from card 1 on, blanks after them.
HeaderCardArea CardArea(const std::vector<std::string>& cards);

// A FITS image: SIMPLE, BITPIX, NAXIS 2, NAXIS1, NAXIS2, the extra cards, END; then
// the pixels (row 1 first, big-endian) padded to whole blocks. dataBytes, when given,
// cuts the data unit short to that many bytes.
struct FitsImage {
    int bitpix = 8;
    int width = 0;
    int height = 0;
    std::vector<std::int64_t> pixels;  // row by row, file row 1 first
    std::vector<std::string> extraCards;
    std::optional<std::size_t> dataBytes;
};
std::string FitsBytes(const FitsImage& image);
// Writes bytes to path; the test fails on an error.
void WriteFile(const std::string& path, const std::string& bytes);

// The grey value of the pixel at (x, y) of a grabbed widget.
int GreyAt(const QImage& image, int x, int y);
QImage Grab(QWidget& widget);

// Answers every open-file dialog with the queued names (nothing when the queue is empty,
// as a cancel) and keeps the requests; the previous chooser returns afterwards.
class DialogAnswers {
public:
    DialogAnswers();
    ~DialogAnswers();
    void Queue(const std::string& name) { answers_.push_back(name); }
    const std::vector<OpenFileRequest>& Requests() const { return requests_; }

private:
    OpenFileChooser previous_;
    std::vector<std::string> answers_;
    std::vector<OpenFileRequest> requests_;
};

// Points XDG_CONFIG_HOME at a private folder while it lives, so that neither the
// viewer's settings file nor Qt's own settings of the user are read or written.
class PrivateConfigFolder {
public:
    PrivateConfigFolder();
    ~PrivateConfigFolder();
    std::string Path() const { return folder_.path().toStdString(); }

private:
    QTemporaryDir folder_;
    std::optional<std::string> saved_;
};

// Records the texts of the message boxes instead of showing them.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<std::string> messages;  // fixed messages, with or without details
    std::vector<std::string> details;   // the secondary texts of detailed messages
    std::vector<std::string> errors;

private:
    MessageBoxes previous_;
};

// Calls act with the application's modal widget as soon as one is shown (from inside
// its event loop); act must close it.
void WhenModalShown(std::function<void(QWidget*)> act);

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Identifies the picture of display's DisplayBitmap: every rendering makes a picture with a new
// key, while the bitmap object itself may reuse the address of its predecessor.
// 0 when there is no picture.
qint64 ShownPictureKey(const DisplayState& display);
