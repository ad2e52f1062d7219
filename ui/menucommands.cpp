/*
 * Makes menu actions the same way in every menu: owned by a QObject, named, optionally checkable,
 * and with keys that work in every window of the program.
 */
#include "ui/menucommands.h"

#include <QAction>

QAction* MakeMenuCommand(QObject& owner, const QString& name, const QString& text, bool checkable)
{
    auto* action = new QAction(text, &owner);
    action->setObjectName(name);
    action->setCheckable(checkable);
    return action;
}

void GiveApplicationKeys(QAction& action, const QList<QKeySequence>& keys)
{
    action.setShortcuts(keys);
    action.setShortcutContext(Qt::ApplicationShortcut);
}
