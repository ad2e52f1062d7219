#pragma once
// Qt's modal dialogs behind the program's seams (message boxes, open-file dialog).
#include <QStringList>

#include "platform/opendialog.h"

// The wildcard patterns of one filter entry in Qt's terms. "*.*" means every file, as it
// does on the platform the filters were written for, so it becomes "*".
QStringList QtPatterns(const FileFilterEntry& entry);

// Qt name filters for a "description|patterns|..." filter text: "description (p1 p2)",
// the patterns as QtPatterns gives them.
QStringList QtNameFilters(const std::string& filter);

// The folder the open-file dialog starts in: none asked for (empty) leaves it to the
// dialog; a name that is not an existing folder gives the user's home folder (Qt would
// otherwise open at the root with the missing name as a file name).
QString DialogStartFolder(const std::string& initialDir);

// Installs Qt's boxes into Messages() (titled with the application name: a fixed
// message without an icon, an escaped error with the error icon, one OK button each),
// Qt's open-file dialog into FileChooser() and the list and text-field dialogs of
// platform/qtchoicedialogs. Qt's own settings (the dialog's history) are then kept in
// memory: the viewer writes no file. Needs the QApplication.
void InstallQtDialogs();
