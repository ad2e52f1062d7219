#pragma once
// The "Farbtabelle" submenu of "Ansicht": the grey ramp and each shipped colour table as a
// checkable entry, one of them checked while it is the table in use (none while a table
// from elsewhere is).
#include <QString>

#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QObject;

struct ColorTableMenu {
    QMenu* menu = nullptr;  // "Farbtabelle", object name Farbtabelle1
    QActionGroup* group = nullptr;
    QAction* grey = nullptr;  // "Graustufen", checked at the start; Farbtabelle_grau
    // The shipped tables in alphabetical order, named by their file name without ".pal"
    // (object names Farbtabelle_ and that name), and their files.
    std::vector<QAction*> tables;
    std::vector<std::string> files;

    // Checks the entry of table (a file name, any spelling of the path; empty for the grey
    // ramp), or none when the menu holds no entry for it.
    void MarkInUse(const std::string& table) const;
};

// Adds the submenu to view before the entry before, with the tables shipped for a program in
// programDir; owner owns its commands.
ColorTableMenu AddColorTableMenu(QMenu& view, QAction* before, QObject& owner, const std::string& programDir);
