/*
 * Makes the application object catch errors: every event dispatch runs through DispatchGuarded, so
 * an exception out of a handler becomes a message box and the program goes on. SetUpApplication
 * names the program, sets its icon, loads Qt's German texts and installs the dialogs.
 */
#include "ui/velmoraapp.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <exception>
#include <new>

#include "platform/messages.h"
#include "platform/qtdialogs.h"

bool TVelmoraApplication::notify(QObject* receiver, QEvent* event)
{
    return DispatchGuarded([&] { return QApplication::notify(receiver, event); });
}

bool DispatchGuarded(const std::function<bool()>& dispatch)
{
    try {
        return dispatch();
    } catch (const std::bad_alloc&) {
        ShowError("Nicht genügend Arbeitsspeicher");
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("Unbekannter Fehler");
    }
    // Reached only after an error was shown: the event counts as not handled.
    return false;
}

namespace {
// Loads Qt's German translation of its own texts, once.
void UseGermanForQtsOwnTexts()
{
    const QString name = QStringLiteral("velmora-qtbase-de");
    // The translator's object name marks it as loaded, so a second call returns here without
    // installing it twice.
    if (qApp->findChild<QTranslator*>(name) != nullptr)
        return;
    auto* translator = new QTranslator(qApp);
    translator->setObjectName(name);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;  // without Qt's translations its dialogs speak English
}
}  // namespace

void SetUpApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ui/velmora.png")));
    UseGermanForQtsOwnTexts();
    InstallQtDialogs();
}

bool HasDisplayEnvironment()
{
    // One non-empty variable is enough; an empty value counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}
