// SPDX-License-Identifier: MIT
#include "ui/file_dialog_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QUrl>
#include <iterator>

namespace velnor::ui {
namespace {

// QFileSystemModel's columns.
enum Column { kNameColumn, kSizeColumn, kTypeColumn, kDateColumn };

// A file's size in Russian units, whole from ten units up, with one decimal
// below: "300 байт", "12 КБ", "3,4 МБ".
QString SizeText(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 байт").arg(bytes);
  const QString units[] = {QStringLiteral("КБ"), QStringLiteral("МБ"), QStringLiteral("ГБ"),
                           QStringLiteral("ТБ")};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QString number = russian.toString(value, 'f', value < 10 ? 1 : 0);
  if (number.endsWith(russian.decimalPoint() + QLatin1Char('0'))) number.chop(2);
  return number + QLatin1Char(' ') + units[unit];
}

// The file list as QFileSystemModel gives it, with its column headings, the
// sizes, the type of a folder and the dates in Russian: the model's own
// follow the process locale, which belongs to the host.
class RussianFileList : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      switch (section) {
        case kNameColumn:
          return QStringLiteral("Имя");
        case kSizeColumn:
          return QStringLiteral("Размер");
        case kTypeColumn:
          return QStringLiteral("Тип");
        case kDateColumn:
          return QStringLiteral("Дата изменения");
        default:
          break;
      }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files != nullptr) {
      const QModelIndex file = mapToSource(index);
      switch (index.column()) {
        case kSizeColumn:
          if (!files->isDir(file)) return SizeText(files->size(file));
          break;
        case kTypeColumn:
          if (files->isDir(file)) return QStringLiteral("Папка");
          break;
        case kDateColumn:
          return files->lastModified(file).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        default:
          break;
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// Widgets and actions of Qt's file dialog by their object names.
template <class T>
void SetText(QFileDialog& dialog, const char* name, const QString& text) {
  if (auto* child = dialog.findChild<T*>(QLatin1String(name))) child->setText(text);
}

void SetTip(QFileDialog& dialog, const char* name, const QString& tip) {
  if (auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name))) {
    button->setToolTip(tip);
    button->setAccessibleName(tip);
  }
}

// Room for the detail view's four columns beside the side bar.
constexpr QSize kReadableSize(820, 480);

}  // namespace

void SetRussianTexts(QFileDialog& dialog) {
  const bool saving = dialog.acceptMode() == QFileDialog::AcceptSave;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The widgets exist from here on; the proxy goes first, as setting it
  // rebuilds the views.
  dialog.setProxyModel(new RussianFileList(&dialog));
  dialog.setWindowTitle(saving ? QStringLiteral("Сохранить как") : QStringLiteral("Открыть"));
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
  dialog.setLabelText(QFileDialog::Accept,
                      saving ? QStringLiteral("&Сохранить") : QStringLiteral("&Открыть"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
  SetTip(dialog, "backButton", QStringLiteral("Назад"));
  SetTip(dialog, "forwardButton", QStringLiteral("Вперёд"));
  SetTip(dialog, "toParentButton", QStringLiteral("На уровень вверх"));
  SetTip(dialog, "newFolderButton", QStringLiteral("Создать папку"));
  SetTip(dialog, "listModeButton", QStringLiteral("Список"));
  SetTip(dialog, "detailModeButton", QStringLiteral("Таблица"));
  SetText<QAction>(dialog, "qt_rename_action", QStringLiteral("&Переименовать"));
  SetText<QAction>(dialog, "qt_delete_action", QStringLiteral("&Удалить"));
  SetText<QAction>(dialog, "qt_show_hidden_action", QStringLiteral("Показывать скрытые файлы"));
  SetText<QAction>(dialog, "qt_new_folder_action", QStringLiteral("&Новая папка"));
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    // The list's heading menu shows or hides its columns.
    const QList<QAction*> columns = list->header()->actions();
    for (int i = 0; i < columns.size(); ++i) {
      const QString heading = list->model()->headerData(i + 1, Qt::Horizontal).toString();
      columns[i]->setText(QStringLiteral("Показывать: %1").arg(heading));
    }
    // The dialog's widths are for English texts: the name takes the room the
    // other columns, as wide as their texts, leave.
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  }
  dialog.resize(dialog.size().expandedTo(kReadableSize));
  // The side bar would name the file system's root "Computer".
  dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::rootPath()),
                         QUrl::fromLocalFile(QDir::homePath())});
}

}  // namespace velnor::ui
