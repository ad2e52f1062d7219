#pragma once
// Menu commands made one way in every menu: a named action, and keys that work in every
// window of the program.
#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QObject;

// An action with its menu text, owned by owner; the object name names it in tests.
QAction* MakeMenuCommand(QObject& owner, const QString& name, const QString& text, bool checkable = false);

// Keys for action that work whichever of the program's windows has the focus. A text
// entry still takes its letters: Qt asks the focus widget first (ShortcutOverride).
void GiveApplicationKeys(QAction& action, const QList<QKeySequence>& keys);
