/*
 * Helpers for the window tests. DialogAnswers and SavedSeams copy the global dialog seams when
 * they are made and write them back when they are destroyed. PrivateConfigFolder moves both
 * XDG_CONFIG_HOME and Qt's user settings path into a temporary folder, and puts them back
 * afterwards. WhenModalShown polls until a modal widget appears and then hands it to the caller.
 */
#include "tests/ui/ui_fixtures.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

int GreyAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

QImage Grab(QWidget& widget) { return widget.grab().toImage(); }

// previous_ copies the chooser before it is replaced, so the destructor can put it back.
DialogAnswers::DialogAnswers() : previous_(FileChooser())
{
    FileChooser() = [this](const OpenFileRequest& request) -> std::optional<std::string> {
        requests_.push_back(request);
        // The request is recorded even when no answer is queued. An empty queue answers as a
        // cancel.
        if (answers_.empty())
            return std::nullopt;
        std::string name = answers_.front();
        // Answers are taken in the order they were queued.
        answers_.erase(answers_.begin());
        return name;
    };
}

DialogAnswers::~DialogAnswers() { FileChooser() = previous_; }

namespace {

void SetQtUserSettingsFolder(const QString& folder)
{
    // QSettings keeps one path for each format, so both formats are redirected.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

}  // namespace

// Members are built in declaration order, so outerQtSettings_ reads Qt's location before variable_
// points XDG_CONFIG_HOME at the private folder.
PrivateConfigFolder::PrivateConfigFolder()
    : outerQtSettings_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
      variable_("XDG_CONFIG_HOME", folder_.Path())
{
    SetQtUserSettingsFolder(QString::fromStdString(folder_.Path()));
}

PrivateConfigFolder::~PrivateConfigFolder() { SetQtUserSettingsFolder(outerQtSettings_); }

SavedSeams::SavedSeams()
    : boxes_(Messages()), chooser_(FileChooser()), list_(ListChoiceDialog()), fields_(TextFieldsDialog())
{ }

SavedSeams::~SavedSeams()
{
    Messages() = boxes_;
    FileChooser() = chooser_;
    ListChoiceDialog() = list_;
    TextFieldsDialog() = fields_;
}

void WhenModalShown(std::function<void(QWidget*)> act)
{
    // The timer has no parent. It is freed only when a modal widget shows up, and it stops before
    // act runs so it cannot fire again during act.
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
