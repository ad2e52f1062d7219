#pragma once
// The application object of the viewer: an error that escapes a command is shown in a
// message box and the program goes on.
#include <QApplication>

#include <functional>

// The application title: message boxes bear it.
inline constexpr const char* kApplicationTitle = "Velmora";

class TVelmoraApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs dispatch; an exception it lets out is shown by ShowError with the error's text
// ("Nicht genügend Arbeitsspeicher" for exhausted memory) and the event counts as not handled.
bool DispatchGuarded(const std::function<bool()>& dispatch);

// Program start after the application object exists: the title, the program icon, Qt's
// own texts (buttons, file dialog) in German like the rest of the window, and Qt's
// message boxes and file dialog behind the program's seams.
void SetUpApplication();

// True when a windowing system is named: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set
// and not empty. Qt aborts when it finds none; the program says so and stops instead.
bool HasDisplayEnvironment();
