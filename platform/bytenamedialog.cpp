#include "platform/bytenamedialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/qtdialogs.h"

std::vector<std::string> UndecodableFileNames(const std::string& folder, const QStringList& patterns)
{
    std::vector<QRegularExpression> matchers;
    for (const QString& pattern : patterns)
        matchers.push_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().native();
        std::error_code unreadable;  // a link to nothing is left out, the listing goes on
        if (name.starts_with('.') || QByteArrayView(name).isValidUtf8()
            || !entry->is_regular_file(unreadable))
            continue;
        // Each byte that is not UTF-8 reads as U+FFFD here, which no pattern's wildcard misses.
        const QString text = QString::fromUtf8(name);
        if (std::any_of(matchers.begin(), matchers.end(),
                        [&](const QRegularExpression& m) { return m.match(text).hasMatch(); }))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

ByteNameFileDialog::ByteNameFileDialog(QWidget* parent, const OpenFileRequest& request)
    : QFileDialog(parent, QString(), DialogStartFolder(request.initialDir))
{
    // Only Qt's own dialog has room for the list; a platform's dialog would go without it.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // The descriptions already name their patterns; do not show them twice.
    setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QtNameFilters(request.filter);
    setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        selectNameFilter(filters[request.filterIndex - 1]);
    for (const FileFilterEntry& entry : ParseFileFilter(request.filter))
        filters_.push_back({QString::fromStdString(entry.description), QtPatterns(entry)});

    label_ = new QLabel(QStringLiteral("Weitere Dateien\n(Namen nicht in UTF-8):"), this);
    list_ = new QListWidget(this);
    label_->setObjectName(QStringLiteral("byteNameLabel"));
    list_->setObjectName(QStringLiteral("byteNameList"));
    list_->setMaximumHeight(list_->fontMetrics().height() * 5);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label_, row, 0, Qt::AlignTop);
        grid->addWidget(list_, row, 1);
    }
    connect(this, &QFileDialog::directoryEntered, this, [this] { ListUndecodableNames(); });
    connect(this, &QFileDialog::filterSelected, this, [this] { ListUndecodableNames(); });
    // A file chosen in Qt's own views or typed in fills Qt's name field, and takes over
    // from the list (choosing from the list empties the field).
    if (auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(typed, &QLineEdit::textChanged, list_, [this](const QString& text) {
            if (!text.isEmpty())
                list_->clearSelection();
        });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { TakeListedName(); });
    connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
    ListUndecodableNames();
}

QStringList ByteNameFileDialog::PatternsOfSelectedFilter() const
{
    // With the details hidden the dialog names its filter by the description alone.
    const QString selected = selectedNameFilter();
    const QStringList filters = nameFilters();
    for (std::size_t k = 0; k < filters_.size(); ++k)
        if (selected == filters_[k].description || (qsizetype(k) < filters.size() && selected == filters[k]))
            return filters_[k].patterns;
    return {QStringLiteral("*")};
}

void ByteNameFileDialog::ListUndecodableNames()
{
    list_->clear();
    const std::string folder = QFile::encodeName(directory().absolutePath()).toStdString();
    for (const std::string& name : UndecodableFileNames(folder, PatternsOfSelectedFilter())) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), list_);
        item->setData(Qt::UserRole, QByteArray::fromStdString(folder + "/" + name));
    }
    label_->setVisible(list_->count() > 0);
    list_->setVisible(list_->count() > 0);
}

void ByteNameFileDialog::TakeListedName()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    listedChoice_.reset();
    if (selected.isEmpty())
        return;
    listedChoice_ = selected.front()->data(Qt::UserRole).toByteArray().toStdString();
    // The name typed or picked before is no longer the one the dialog opens.
    if (auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        typed->clear();
    // Qt's Open button follows its own views: with a file of the list chosen it may open.
    if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        if (QPushButton* open = buttons->button(QDialogButtonBox::Open))
            open->setEnabled(true);
}

void ByteNameFileDialog::accept()
{
    if (listedChoice_)
        QDialog::accept();
    else
        QFileDialog::accept();
}

std::optional<std::string> ByteNameFileDialog::ChosenFile() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    if (listedChoice_)
        return listedChoice_;
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return QFile::encodeName(files.constFirst()).toStdString();
}
