/*
 * Builds the colour-table submenu and keeps it in step with the table in use. AddColorTableMenu
 * puts the grey entry and one entry per shipped file into one ExclusiveOptional group, storing
 * actions and files at matching indices. MarkInUse later checks the entry whose file matches.
 */
#include "ui/colortablemenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <filesystem>
#include <system_error>

#include "display/shippedtables.h"
#include "support/textutil.h"
#include "ui/menucommands.h"

namespace {
std::filesystem::path Canonical(const std::string& name)
{
    std::error_code error;
    // weakly_canonical resolves the existing part of the path and normalizes the rest, so
    // different spellings of one file compare equal; on error the name is compared as given.
    const std::filesystem::path path = std::filesystem::weakly_canonical(name, error);
    return error ? std::filesystem::path(name) : path;
}
}  // namespace

void ColorTableMenu::MarkInUse(const std::string& table) const
{
    if (table.empty()) {
        grey->setChecked(true);
        return;
    }
    for (std::size_t k = 0; k < files.size(); ++k)
        if (Canonical(files[k]) == Canonical(table)) {
            tables[k]->setChecked(true);
            return;
        }
    // With no matching entry, unchecking the checked one leaves the whole group unchecked, which
    // ExclusiveOptional allows.
    if (QAction* checked = group->checkedAction())
        checked->setChecked(false);
}

ColorTableMenu AddColorTableMenu(QMenu& view, QAction* before, QObject& owner, const std::string& programDir)
{
    ColorTableMenu entries;
    entries.menu = new QMenu(QStringLiteral("Farbtabelle"), &view);
    view.insertMenu(before, entries.menu);
    entries.menu->setObjectName(QStringLiteral("Farbtabelle1"));
    // The group belongs to owner, not to the submenu.
    entries.group = new QActionGroup(&owner);
    // A table read from elsewhere leaves every entry unchecked.
    entries.group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    entries.grey
            = MakeMenuCommand(owner, QStringLiteral("Farbtabelle_grau"), QStringLiteral("Graustufen"), true);
    entries.grey->setChecked(true);
    entries.group->addAction(entries.grey);
    entries.menu->addAction(entries.grey);
    // tables[k] and files[k] must stay paired, because MarkInUse maps a file back to its entry by
    // index.
    for (const std::string& file : ShippedColorTables(programDir)) {
        const QString name = QString::fromStdString(std::string(WithoutExtension(FileNameOf(file))));
        QAction* entry = MakeMenuCommand(owner, QStringLiteral("Farbtabelle_") + name, name, true);
        entries.group->addAction(entry);
        entries.menu->addAction(entry);
        entries.tables.push_back(entry);
        entries.files.push_back(file);
    }
    return entries;
}
