#include "ui/viewmenu.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMenuBar>

#include "ui/menucommands.h"

namespace {
QAction* MakeViewCommand(QObject& owner, const QString& name, const QString& text,
                         const QList<QKeySequence>& keys)
{
    QAction* action = MakeMenuCommand(owner, name, text);
    GiveApplicationKeys(*action, keys);
    return action;
}
}  // namespace

ViewMenu AddViewMenu(QMenuBar& bar, QObject& owner)
{
    ViewMenu view {};
    view.menu = bar.addMenu(QStringLiteral("Ansicht"));
    view.menu->setObjectName(QStringLiteral("View1"));
    view.zoomIn = MakeViewCommand(
            owner, QStringLiteral("Vergroessern1"), QStringLiteral("Vergrößern"),
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    view.zoomOut = MakeViewCommand(owner, QStringLiteral("Verkleinern1"), QStringLiteral("Verkleinern"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    view.originalSize
            = MakeViewCommand(owner, QStringLiteral("Originalgroesse1"), QStringLiteral("Originalgröße"),
                              {QKeySequence(Qt::CTRL | Qt::Key_0)});
    view.wholeImage = MakeViewCommand(owner, QStringLiteral("GanzesBild1"), QStringLiteral("Ganzes Bild"),
                                      {QKeySequence(Qt::Key_F)});
    view.menu->addActions({view.zoomIn, view.zoomOut, view.originalSize, view.wholeImage});
    return view;
}
