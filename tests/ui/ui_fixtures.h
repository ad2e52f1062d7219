#pragma once
// Helpers of the window tests: grabbed pictures, stand-ins that answer the file dialog,
// a private settings folder, and modal dialogs answered from inside their event loop.
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/choicedialogs.h"
#include "platform/messages.h"
#include "platform/opendialog.h"
#include "tests/common/files.h"
#include "tests/common/scoped_state.h"
#include "ui/imgwin.h"

// The control of form (a widget, an action or a menu) whose object name is name; throws,
// failing the test, when form has no such child of type T.
template <class T> T* Control(const QObject& form, const char* name)
{
    T* control = form.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr)
        throw std::runtime_error(std::string("no ") + T::staticMetaObject.className() + " named " + name);
    return control;
}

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

// Puts the message boxes and the dialogs back as they were when it was made, for
// tests that install Qt's real dialogs or a chooser of their own.
class SavedSeams {
public:
    SavedSeams();
    ~SavedSeams();
    SavedSeams(const SavedSeams&) = delete;
    SavedSeams& operator=(const SavedSeams&) = delete;

private:
    MessageBoxes boxes_;
    OpenFileChooser chooser_;
    ListChooser list_;
    TextFieldsEditor fields_;
};

// Points XDG_CONFIG_HOME and Qt's own settings at a private folder while it lives, so
// that neither the viewer's settings file nor Qt's settings of the user are read or
// written. Qt keeps the settings folder it saw first for the whole process: it is set
// here and put back explicitly, or a later test's dialog would write into this folder
// after it has gone.
class PrivateConfigFolder {
public:
    PrivateConfigFolder();
    ~PrivateConfigFolder();
    PrivateConfigFolder(const PrivateConfigFolder&) = delete;
    PrivateConfigFolder& operator=(const PrivateConfigFolder&) = delete;

    const std::string& Path() const { return folder_.Path(); }

private:
    TempFolder folder_;
    QString outerQtSettings_;
    ScopedEnvironmentVariable variable_;
};

// Calls act with the application's modal widget as soon as one is shown (from inside
// its event loop); act must close it.
void WhenModalShown(std::function<void(QWidget*)> act);

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
