/*
 * Builds the contrast part of the view menu. AddContrastEntries appends, in order, a separator,
 * the automatic-contrast submenu, the typed-levels entry, the scaling submenu, a separator, the
 * colour-table commands, a separator and the histogram entry. It stores each action in the
 * returned ContrastMenu. Every command is made by MakeMenuCommand for owner.
 */
#include "ui/contrastmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>

#include "ui/menucommands.h"

namespace {
void AddAutomaticMenu(QMenu& view, QObject& owner, ContrastMenu& entries)
{
    entries.automatic = view.addMenu(QStringLiteral("Automatischer Kontrast"));
    entries.automatic->setObjectName(QStringLiteral("Automatisch1"));
    // choices and stretches are filled by index from kAutoContrasts and kStretches, so each array
    // needs at least as many slots. Object names are the prefix plus each entry's name.
    for (std::size_t k = 0; k < std::size(kAutoContrasts); ++k) {
        const AutoContrast choice = kAutoContrasts[k];
        entries.choices[k] = MakeMenuCommand(owner, QStringLiteral("Auto_%1").arg(AutoContrastName(choice)),
                                             QString::fromUtf8(AutoContrastLabel(choice)));
        entries.automatic->addAction(entries.choices[k]);
    }
    // Only the first automatic choice gets a key, Z.
    GiveApplicationKeys(*entries.choices[0], {QKeySequence(Qt::Key_Z)});
    entries.automatic->addSeparator();
    entries.applyOnLoad = MakeMenuCommand(owner, QStringLiteral("BeiJedemLaden1"),
                                          QStringLiteral("Bei jedem Laden anwenden"), true);
    entries.automatic->addAction(entries.applyOnLoad);
}

void AddScalingMenu(QMenu& view, QObject& owner, ContrastMenu& entries)
{
    entries.scaling = view.addMenu(QStringLiteral("Skalierung"));
    entries.scaling->setObjectName(QStringLiteral("Skalierung1"));
    // Owned by owner, not the menu. Exclusive keeps one stretch checked once one is, and the first
    // is checked below as the starting state.
    auto* group = new QActionGroup(&owner);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (std::size_t k = 0; k < std::size(kStretches); ++k) {
        const Stretch stretch = kStretches[k];
        entries.stretches[k] = MakeMenuCommand(owner, QStringLiteral("Stretch_%1").arg(StretchName(stretch)),
                                               QString::fromUtf8(StretchLabel(stretch)), true);
        group->addAction(entries.stretches[k]);
        entries.scaling->addAction(entries.stretches[k]);
    }
    entries.stretches[0]->setChecked(true);
}
}  // namespace

ContrastMenu AddContrastEntries(QMenu& view, QObject& owner)
{
    // Value-initialized, so any pointer that is not set stays null.
    ContrastMenu entries {};
    view.addSeparator();
    AddAutomaticMenu(view, owner, entries);
    entries.typedLevels = MakeMenuCommand(owner, QStringLiteral("GrenzenEingeben1"),
                                          QStringLiteral("Grenzen eingeben …"));
    view.addAction(entries.typedLevels);
    AddScalingMenu(view, owner, entries);
    view.addSeparator();
    entries.loadColorTable = MakeMenuCommand(owner, QStringLiteral("FarbtabelleLaden1"),
                                             QStringLiteral("Farbtabelle laden …"));
    // This grey command is made without the checkable flag, unlike the grey entry of the
    // Farbtabelle submenu.
    entries.grey = MakeMenuCommand(owner, QStringLiteral("Graustufen1"), QStringLiteral("Graustufen"));
    entries.inverted
            = MakeMenuCommand(owner, QStringLiteral("Invertiert1"), QStringLiteral("Invertiert"), true);
    view.addActions({entries.loadColorTable, entries.grey, entries.inverted});
    view.addSeparator();
    entries.histogram
            = MakeMenuCommand(owner, QStringLiteral("Histogramm1"), QStringLiteral("Histogramm"), true);
    // H opens the histogram entry, which is checkable.
    GiveApplicationKeys(*entries.histogram, {QKeySequence(Qt::Key_H)});
    view.addAction(entries.histogram);
    return entries;
}
