/*
 * Builds the Ansicht menu and its zoom-on-load submenu and returns their actions in structs for
 * the window to connect. The zoom commands get keys that work in every window of the program. The
 * zoom-on-load entries are checkable and grouped so that only one is checked, and entry k stands
 * for kZoomsOnLoad[k].
 */
#include "ui/viewmenu.h"

#include <QAction>
#include <QActionGroup>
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
    // Two keys for zooming in: Ctrl with plus, and Ctrl with equals, which shares the plus key on
    // many keyboards.
    view.zoomIn = MakeViewCommand(
            owner, QStringLiteral("Vergroessern1"), QStringLiteral("Vergrößern"),
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    view.zoomOut = MakeViewCommand(owner, QStringLiteral("Verkleinern1"), QStringLiteral("Verkleinern"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    view.originalSize
            = MakeViewCommand(owner, QStringLiteral("Originalgroesse1"), QStringLiteral("Originalgröße"),
                              {QKeySequence(Qt::CTRL | Qt::Key_0)});
    // F alone, without modifier, in every window of the program.
    view.wholeImage = MakeViewCommand(owner, QStringLiteral("GanzesBild1"), QStringLiteral("Ganzes Bild"),
                                      {QKeySequence(Qt::Key_F)});
    view.menu->addActions({view.zoomIn, view.zoomOut, view.originalSize, view.wholeImage});
    return view;
}

ZoomOnLoadMenu AddZoomOnLoadMenu(QMenu& view, QObject& owner)
{
    ZoomOnLoadMenu entries {};
    entries.menu = view.addMenu(QStringLiteral("Zoom beim Laden"));
    entries.menu->setObjectName(QStringLiteral("ZoomBeimLaden1"));
    auto* group = new QActionGroup(&owner);
    // Exclusive: checking one entry unchecks the others, and clicking the checked entry leaves it
    // checked.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    const QString texts[] = {QStringLiteral("Wie zuvor"), QStringLiteral("Ganzes Bild"),
                             QStringLiteral("Originalgröße 1:1")};
    const QString names[] = {QStringLiteral("ZoomBeimLaden_wie_zuvor"), QStringLiteral("ZoomBeimLaden_ganz"),
                             QStringLiteral("ZoomBeimLaden_1_1")};
    // The size of choices drives the loop, so texts and names need at least as many entries.
    for (std::size_t k = 0; k < entries.choices.size(); ++k) {
        entries.choices[k] = MakeMenuCommand(owner, names[k], texts[k], true);
        group->addAction(entries.choices[k]);
        entries.menu->addAction(entries.choices[k]);
    }
    // The first entry stands for Kept, the start value; ApplyPreferences later sets the stored
    // choice.
    entries.choices[0]->setChecked(true);
    return entries;
}
