// SPDX-License-Identifier: MIT
// The dialogs' tests run headless: an offscreen QApplication, settings in a
// throwaway directory of this process, and GoogleTest driving the widgets.
//
// With VELNOR_UI_TESTS_WITHOUT_APPLICATION set the program runs without a
// QApplication and leaves the display variables alone: a test starts it so to
// see the module in a process that has neither (qt_dialog_factory_test.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsEmpty("VELNOR_UI_TESTS_WITHOUT_APPLICATION")) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  // Each test process keeps its dialog state apart: CTest runs several at once.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Velnor7 tests");
  QApplication::setApplicationName("ui_tests");
  return RUN_ALL_TESTS();
}
