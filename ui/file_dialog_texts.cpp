#include "ui/file_dialog_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>
#include <QUrl>

namespace velnor::ui {
namespace {

// The file list as QFileSystemModel gives it, with its column headings and
// the type of a folder in Russian.
class RussianFileList : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      switch (section) {
        case 0:
          return QStringLiteral("Имя");
        case 1:
          return QStringLiteral("Размер");
        case 2:
          return QStringLiteral("Тип");
        case 3:
          return QStringLiteral("Дата изменения");
        default:
          break;
      }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == 2 && role == Qt::DisplayRole) {
      const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
      if (files != nullptr && files->isDir(mapToSource(index))) return QStringLiteral("Папка");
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
  // The list's heading menu shows or hides its columns.
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const QList<QAction*> columns = list->header()->actions();
    for (int i = 0; i < columns.size(); ++i) {
      const QString heading = list->model()->headerData(i + 1, Qt::Horizontal).toString();
      columns[i]->setText(QStringLiteral("Показывать: %1").arg(heading));
    }
  }
  // The side bar would name the file system's root "Computer".
  dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::rootPath()),
                         QUrl::fromLocalFile(QDir::homePath())});
}

}  // namespace velnor::ui
