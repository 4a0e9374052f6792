// SPDX-License-Identifier: MIT
// The module's file dialogs in a host whose locale is English: a folder of
// files of known sizes and dates, read through the dialog's own list.
#include "ui/file_dialog_texts.h"

#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <QTreeView>
#include <string>

#include "temp_dir.h"

namespace velnor::ui {
namespace {

using velnor::testing::TempDir;

enum Column { kName, kSize, kType, kDate };

class FileDialogTextsTest : public ::testing::Test {
protected:
  FileDialogTextsTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~FileDialogTextsTest() override { QLocale::setDefault(hostLocale_); }

  QString Path(const char* name) const {
    return QDir(QString::fromStdString(temp.Path().string())).filePath(QString::fromUtf8(name));
  }

  void Write(const char* name, qint64 bytes, const QDateTime& written) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(bytes));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
  }

  // The open-file dialog over the folder in its detail view, shown.
  void Show() {
    dialog.setDirectory(QString::fromStdString(temp.Path().string()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    SetRussianTexts(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }

  // What the list shows for the entry `name` in `column`, once the model has
  // read the entry's details.
  QString Shown(const char* name, Column column) {
    // The model reads the folder in a thread and may move its rows meanwhile.
    auto cell = [&](Column at) {
      QAbstractProxyModel* proxy = dialog.proxyModel();
      auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
      return proxy->mapFromSource(files->index(Path(name))).siblingAtColumn(at).data().toString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cell(kDate).isEmpty(); }, 5000)) << name;
    return cell(column);
  }

  TempDir temp;
  QFileDialog dialog;

private:
  QLocale hostLocale_;
};

TEST_F(FileDialogTextsTest, SizesAndDatesAreRussianWhateverTheLocale) {
  struct Case {
    const char* file;
    qint64 bytes;
    QDateTime written;
    const char* size;
    const char* date;
  };
  const Case cases[] = {
      {"small.ini", 300, {{2026, 12, 13}, {16, 40}}, "300 байт", "13.12.2026 16:40"},
      {"twelve.ini", 12 * 1024, {{2025, 2, 1}, {9, 5}}, "12 КБ", "01.02.2025 09:05"},
      {"nearly ten.ini", 10 * 1024 - 1, {{2026, 1, 31}, {0, 0}}, "10 КБ", "31.01.2026 00:00"},
      {"week.csv", 3565158, {{2026, 11, 30}, {23, 59}}, "3,4 МБ", "30.11.2026 23:59"},
  };
  for (const Case& c : cases) Write(c.file, c.bytes, c.written);
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Shown(c.file, kSize), QString::fromUtf8(c.size));
    EXPECT_EQ(Shown(c.file, kDate), QString::fromUtf8(c.date));
  }
}

TEST_F(FileDialogTextsTest, AFolderHasItsTypeAndNoSize) {
  ASSERT_TRUE(QDir(QString::fromStdString(temp.Path().string())).mkdir("station"));
  Show();
  EXPECT_EQ(Shown("station", kType), QStringLiteral("Папка"));
  EXPECT_EQ(Shown("station", kSize), QString());
}

// Every column is as wide as its heading and its texts, and together they fit
// the list without scrolling.
TEST_F(FileDialogTextsTest, TheColumnsShowTheirTextsWhole) {
  Write("Конфигурация новая (копия от 13 декабря).ini", 3565158, {{2026, 12, 13}, {16, 40}});
  Show();
  const char* file = "Конфигурация новая (копия от 13 декабря).ini";
  ASSERT_FALSE(Shown(file, kDate).isEmpty());
  auto* list = dialog.findChild<QTreeView*>("treeView");
  ASSERT_NE(list, nullptr);
  QHeaderView* header = list->header();
  QApplication::processEvents();
  for (Column column : {kName, kSize, kType, kDate}) {
    SCOPED_TRACE(column);
    const QString heading = list->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(heading));
    EXPECT_GE(header->sectionSize(column),
              list->fontMetrics().horizontalAdvance(Shown(file, column)));
  }
  EXPECT_LE(header->length(), list->viewport()->width());
}

}  // namespace
}  // namespace velnor::ui
