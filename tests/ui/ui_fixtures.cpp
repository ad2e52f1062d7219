#include "tests/ui/ui_fixtures.h"

#include "ui/imgwin.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

std::string Card(const std::string& text)
{
    std::string card = text.substr(0, kCardLength);
    card.resize(kCardLength, ' ');
    return card;
}

std::string ValueCard(const std::string& keyword, const std::string& value)
{
    std::string card = keyword;
    card.resize(8, ' ');
    card += "= ";
    card += std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
    return Card(card);
}

HeaderCardArea CardArea(const std::vector<std::string>& cards)
{
    HeaderCardArea area;
    area.fill(' ');
    for (std::size_t i = 0; i < cards.size(); ++i)
        Card(cards[i]).copy(area.data() + i * kCardLength, kCardLength);
    return area;
}

std::string FitsBytes(const FitsImage& image)
{
    std::string bytes = ValueCard("SIMPLE", "T") + ValueCard("BITPIX", std::to_string(image.bitpix))
            + ValueCard("NAXIS", "2") + ValueCard("NAXIS1", std::to_string(image.width))
            + ValueCard("NAXIS2", std::to_string(image.height));
    for (const std::string& card : image.extraCards)
        bytes += Card(card);
    bytes += Card("END");
    bytes.resize((bytes.size() + kFitsBlockSize - 1) / kFitsBlockSize * kFitsBlockSize, ' ');

    const int size = (image.bitpix < 0 ? -image.bitpix : image.bitpix) / 8;
    std::string data;
    for (std::int64_t value : image.pixels)
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            data += static_cast<char>((static_cast<std::uint64_t>(value) >> shift) & 0xFF);
    data.resize((data.size() + kFitsBlockSize - 1) / kFitsBlockSize * kFitsBlockSize, '\0');
    if (image.dataBytes)
        data.resize(*image.dataBytes);
    return bytes + data;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

int GreyAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

QImage Grab(QWidget& widget) { return widget.grab().toImage(); }

DialogAnswers::DialogAnswers() : previous_(FileChooser())
{
    FileChooser() = [this](const OpenFileRequest& request) -> std::optional<std::string> {
        requests_.push_back(request);
        if (answers_.empty())
            return std::nullopt;
        std::string name = answers_.front();
        answers_.erase(answers_.begin());
        return name;
    };
}

DialogAnswers::~DialogAnswers() { FileChooser() = previous_; }

PrivateConfigFolder::PrivateConfigFolder()
{
    if (const char* value = std::getenv("XDG_CONFIG_HOME"))
        saved_ = value;
    setenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit().constData(), 1);
}

PrivateConfigFolder::~PrivateConfigFolder()
{
    if (saved_)
        setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

MessageRecorder::MessageRecorder() : previous_(Messages())
{
    Messages().showMessage = [this](const std::string& text) { messages.push_back(text); };
    Messages().showError = [this](const std::string& text) { errors.push_back(text); };
    Messages().showDetailedMessage = [this](const std::string& text, const std::string& detail) {
        messages.push_back(text);
        details.push_back(detail);
    };
}

MessageRecorder::~MessageRecorder() { Messages() = previous_; }

void WhenModalShown(std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

qint64 ShownPictureKey(const DisplayState& display)
{
    if (!display.DisplayBitmap || display.DisplayBitmap->Picture().isNull())
        return 0;
    return display.DisplayBitmap->Picture().cacheKey();
}
