#include "ui/qt/qt_file_picker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include <array>
#include <utility>

namespace kcon::qtui {

namespace {

// The columns of the picker's file list, as Qt's file system model numbers them.
enum Column { kName = 0, kSize = 1, kType = 2, kModified = 3 };

// The list's texts, in the console's language through the translation installed at start.
constexpr const char* kContext = "FilePicker";
constexpr const char* kFolderType = QT_TRANSLATE_NOOP("FilePicker", "文件夹");
// %1: the file's suffix in capitals, as "LOG 文件".
constexpr const char* kSuffixFileType = QT_TRANSLATE_NOOP("FilePicker", "%1 文件");
constexpr const char* kFileType = QT_TRANSLATE_NOOP("FilePicker", "文件");
// The choice beside the offered kind of file.
constexpr const char* kAllFiles = QT_TRANSLATE_NOOP("FilePicker", "所有文件");
// The locale the sizes are written in: the console's language, not the system's.
constexpr const char* kSizeLocale = QT_TRANSLATE_NOOP("FilePicker", "zh_CN");
const QString kModifiedFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QString translated(const char* source) {
    return QCoreApplication::translate(kContext, source);
}

// The widest text each column shows, to size it by; the name column takes what is left.
const QString kWidestSize = QStringLiteral("1023.99 KiB");
const QString kWidestModified = QStringLiteral("2026-12-31 23:59");
const QString kTypicalName = QStringLiteral("receive-2026-12-31-235959.log");
constexpr int kColumnPadding = 24;
// The sidebar of places and the dialog's own margins beside the list.
constexpr int kBesideList = 200;
constexpr int kPickerHeight = 480;

// Qt's file list takes its sizes, types and dates from the system's locale and from
// translations that leave "Folder" in English: under LANG=C the picker would mix English into
// a Chinese console. The list shows its own texts instead.
class ConsoleLanguageColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == kName) {
            return QIdentityProxyModel::data(index, role);
        }
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
            case kSize:
                return info.isDir() ? QString() : m_locale.formattedDataSize(info.size());
            case kType:
                if (info.isDir()) {
                    return translated(kFolderType);
                }
                return info.suffix().isEmpty()
                           ? translated(kFileType)
                           : translated(kSuffixFileType).arg(info.suffix().toUpper());
            case kModified:
                return info.lastModified().toString(kModifiedFormat);
            default:
                return QIdentityProxyModel::data(index, role);
        }
    }

private:
    const QLocale m_locale{translated(kSizeLocale)};
};

// Every column wide enough for its texts; the dialog wide enough for every column.
void fitColumns(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) {
        return;
    }
    const QFontMetrics metrics(list->font());
    const std::array<std::pair<Column, QString>, 4> widest = {{
        {kName, kTypicalName},
        {kSize, kWidestSize},
        {kType, translated(kSuffixFileType).arg(QStringLiteral("MAK"))},
        {kModified, kWidestModified},
    }};
    int total = 0;
    for (const auto& [column, text] : widest) {
        const int width = metrics.horizontalAdvance(text) + kColumnPadding;
        list->header()->resizeSection(column, width);
        total += width;
    }
    dialog.resize(QSize(total + kBesideList, kPickerHeight).expandedTo(dialog.sizeHint()));
}

// The kind of file first, then every file.
void offer(QFileDialog& dialog, const ui::FileType& type) {
    dialog.setNameFilters({QStringLiteral("%1 (*.%2)").arg(type.description, type.suffix),
                           translated(kAllFiles) + QStringLiteral(" (*)")});
}

QFileDialog* makePicker(QWidget* parent, const QString& title, const QString& directory) {
    auto* dialog = new QFileDialog(parent, title, directory);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setProxyModel(new ConsoleLanguageColumns(dialog));
    return dialog;
}

}  // namespace

QFileDialog* makeSaveFilePicker(QWidget* parent, const QString& title, const QString& directory,
                                const QString& suggestedName,
                                const std::optional<ui::FileType>& type) {
    QFileDialog* dialog = makePicker(parent, title, directory);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (type) {
        offer(*dialog, *type);
        dialog->setDefaultSuffix(type->suffix);
    }
    dialog->selectFile(suggestedName);
    fitColumns(*dialog);
    return dialog;
}

static QString nameFilter(const ui::FileType& type) {
    return QStringLiteral("%1 (*.%2)").arg(type.description, type.suffix);
}

QFileDialog* makeSaveAsFilePicker(QWidget* parent, const QString& title, const QString& directory,
                                  const QString& suggestedName,
                                  const std::vector<ui::FileType>& types) {
    QFileDialog* dialog = makePicker(parent, title, directory);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const ui::FileType& type : types) {
        filters << nameFilter(type);
    }
    dialog->setNameFilters(filters);
    if (!types.empty()) {
        dialog->setDefaultSuffix(types.front().suffix);
    }
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog, types](const QString& filter) {
                         for (const ui::FileType& type : types) {
                             if (nameFilter(type) == filter) {
                                 dialog->setDefaultSuffix(type.suffix);
                             }
                         }
                     });
    dialog->selectFile(suggestedName);
    fitColumns(*dialog);
    return dialog;
}

std::size_t savePickerType(const QFileDialog& picker, const std::vector<ui::FileType>& types) {
    const QString chosen = picker.selectedNameFilter();
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (nameFilter(types[i]) == chosen) {
            return i;
        }
    }
    return 0;
}

QFileDialog* makeOpenFilePicker(QWidget* parent, const QString& title, const QString& directory,
                                const ui::FileType& type) {
    QFileDialog* dialog = makePicker(parent, title, directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOptions(QFileDialog::DontUseNativeDialog);
    offer(*dialog, type);
    fitColumns(*dialog);
    return dialog;
}

}  // namespace kcon::qtui
