// SPDX-License-Identifier: MIT
// The Qt dialogs behind the module's configuration entry point: the whole
// ConfigDiscountEx flow of the module state with the dialog closed from a
// timer, the dialogs' lifetimes, and the process without any display.
#include "module/qt_dialog_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "fake_host.h"
#include "host/module_api.h"
#include "platform/message_box.h"
#include "support/log.h"
#include "temp_dir.h"
#include "ui/config_dialog.h"
#include "ui/modal_watch.h"
#include "ui/discount_test_dialog.h"
#include "ui/qt_message_box.h"
#include "chart/qt_text.h"
#include "ui/rule_comparison.h"
#include "ui/visible_texts.h"
#include "velnor7/cp1251.h"

namespace velnor {
namespace {

using namespace velnor::ui;

using ::testing::HasSubstr;
using velnor::testing::FakeHost;
using velnor::testing::TempDir;
using velnor::ui::testing::ModalWatch;

// Expected both in the child's log file and on its stderr when there is no display.
constexpr char kNoDisplay[] = "the configuration dialog cannot be shown: there is no display";

// Host names and rule texts are passed in CP1251, so UTF-8 literals are converted first.
std::string M(const char* utf8) { return Utf8ToCp1251(utf8); }

// Reads the installed boxer by swapping in null and reinstalling whatever the swap returned, which
// leaves the installation as it was.
platform::MessageBoxer* InstalledBoxer() {
  platform::MessageBoxer* installed = platform::SetMessageBoxer(nullptr);
  platform::SetMessageBoxer(installed);
  return installed;
}

// A rule file of `count` rules for cash, fuels F0, F1, ...
void WriteRules(ModuleState& state, const std::filesystem::path& file, int count) {
  // Each rule gets fuel F<i>, sub-type ВСЕ in CP1251, weekday bits 255 and SetItem(1, 0, 5); a
  // count of 0 writes a file without rules.
  CDiscountList rules(state.context);
  for (int i = 0; i < count; ++i) {
    auto rule = std::make_unique<CDiscount>();
    rule->m_Gsm = "F" + std::to_string(i);
    rule->m_Params = Variant::ArrayOf({Variant(M("ВСЕ"))});
    rule->m_Days = 255;
    rule->SetItem(1, 0, 5);
    rules.Append(std::move(rule));
  }
  rules.SaveToFile(file.string());
}

// Changes environment variables for one scope: each Set records the old value or its absence, and
// the destructor restores or unsets each recorded name.
class EnvironmentVariables {
public:
  ~EnvironmentVariables() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const char* name, const char* value) {
    const char* previous = getenv(name);
    saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
    // A null value unsets the variable, which is how the cases below model an absent one.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DisplayAvailableTest, AnyOfTheDisplayVariablesWillDo) {
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool available;
  };
  // Empty strings count as absent, so only a non-empty value in any of the three variables makes a
  // display available.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false}, {"", "", "", false},
      {"offscreen", nullptr, nullptr, true}, {nullptr, ":0", nullptr, true},
      {nullptr, nullptr, "wayland-0", true}, {"", ":1", "", true},
  };
  for (const Case& c : cases) {
    // A fresh object per case, so each case starts from the environment as it was before the loop,
    // and the test leaves it that way.
    EnvironmentVariables environment;
    environment.Set("QT_QPA_PLATFORM", c.platform);
    environment.Set("DISPLAY", c.display);
    environment.Set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(DisplayAvailable(), c.available)
        << (c.platform ? c.platform : "-") << (c.display ? c.display : "-")
        << (c.wayland ? c.wayland : "-");
  }
}

// A module state over the Qt dialogs, as the module assembles it, set up as
// Init sets it up with a host of two payment types. The test program's
// QApplication plays the host's.
class ConfigurationFlowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The fake host answers with payment codes 0 and 9 and with fuels F0 and F1.
    host.paymentList.Add(0, M("Наличные")).Add(9, M("Талоны"));
    host.Answer(kRequestFuelNames, Variant::ArrayOf({Variant("F0"), Variant("F1")}));
    state.context.hostRequest = FakeHost::RequestProc;
    // The catalogue is created only after hostRequest is set, and the context is pointed at it.
    state.catalogue = std::make_unique<CPayment>(state.context);
    state.context.catalogue = state.catalogue.get();
    // Emplaced last and reset in TearDown, so the recording boxer is installed for the test body
    // and gone before the other members are destroyed.
    recorder.emplace();
  }
  void TearDown() override { recorder.reset(); }

  FakeHost host;
  ModuleState state{NewQtDialogFactory()};
  TempDir temp;
  std::optional<platform::RecordingMessageBoxer> recorder;
};

// Outside the dialogs too, a host that runs a QApplication gets Qt boxes.
TEST_F(ConfigurationFlowTest, AHostWithAQApplicationGetsQtMessageBoxes) {
  // Without the recording boxer, messages go to the Qt boxes that the host's QApplication makes
  // possible.
  recorder.reset();
  QString shownText;
  // The watch receives the box when it opens and clicks Ok, so ShowMessageBox returns Ok without a
  // user.
  ModalWatch box([&](QWidget& shown) {
    auto& messageBox = static_cast<QMessageBox&>(shown);
    shownText = messageBox.text();
    messageBox.button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(platform::ShowMessageBox(M("Проверка"), M("Бонусы и скидки")), platform::MbResult::Ok);
  EXPECT_TRUE(box.Seen());
  // The CP1251 text appears in the box as UTF-8.
  EXPECT_EQ(shownText, QString::fromUtf8("Проверка"));
}

TEST_F(ConfigurationFlowTest, ShowsTheMainDialogOverBothFilesAndKeepsOnlyTheComparison) {
  WriteRules(state, temp / "current.ini", 2);
  WriteRules(state, temp / "new.ini", 3);
  const std::string newFile = (temp / "new.ini").string();

  QPointer<TfmConfig> main;
  int leftRows = -1, rightRows = -1;
  bool qtBoxesWhileShown = false;
  // Any modal that is not the main dialog is rejected. In the main dialog, the left list shows the
  // current file and the right list the new file.
  ModalWatch watch([&](QWidget& modal) {
    main = qobject_cast<TfmConfig*>(&modal);
    if (!main) return static_cast<QDialog&>(modal).reject();
    EXPECT_EQ(main->FileName(), newFile);
    leftRows = main->findChild<QTreeWidget*>("DscList")->topLevelItemCount();
    rightRows = main->findChild<QTreeWidget*>("DscList2")->topLevelItemCount();
    // While the dialog is up, a Qt boxer stands in for the installed one; the recorder is back
    // once Configure returns.
    qtBoxesWhileShown = dynamic_cast<QtMessageBoxer*>(InstalledBoxer()) != nullptr;
    // Cancel closes without saving, and Configure still reports success.
    QTest::mouseClick(main->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  EXPECT_TRUE(Configure(state, (temp / "current.ini").string(), newFile));
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(leftRows, 2);
  EXPECT_EQ(rightRows, 3);
  EXPECT_TRUE(qtBoxesWhileShown);
  EXPECT_EQ(InstalledBoxer(), &*recorder);
  // The main dialog and the editor are gone; the comparison dialog stays
  // until the next configuration call.
  EXPECT_TRUE(main.isNull());
  // Counts top-level widgets of one class, by the class name Qt's metaobject system gives it.
  auto alive = [](const char* className) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      count += widget->inherits(className) ? 1 : 0;
    }
    return count;
  };
  EXPECT_EQ(alive("velnor::ui::TfmConfig"), 0);
  EXPECT_EQ(alive("velnor::ui::TfmItemConfig"), 0);
  EXPECT_EQ(alive("velnor::ui::TCompareDiscountForm"), 1);
  // Releasing the module's dialogs deletes the comparison dialog.
  state.dialogs.reset();
  EXPECT_EQ(alive("velnor::ui::TCompareDiscountForm"), 0);
  // No message reached the recorder while the test ran.
  EXPECT_TRUE(recorder->Boxes().empty());
}

TEST_F(ConfigurationFlowTest, SavingAsksInAQtBoxAndWritesTheNewFile) {
  WriteRules(state, temp / "current.ini", 1);
  WriteRules(state, temp / "new.ini", 2);
  const std::string newFile = (temp / "new.ini").string();

  QString question, caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  ModalWatch watch([&](QWidget& modal) {
    auto* view = modal.findChild<QTreeWidget*>("DscList2");
    ASSERT_NE(view, nullptr);
    // Selects the first rule of the new file (F0), deletes it and saves; the question that follows
    // is answered Yes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(view->topLevelItem(0)).center());
    QTest::mouseClick(modal.findChild<QPushButton*>("DelBtn"), Qt::LeftButton);
    // A second watch, made inside the first and given the open main dialog, catches the box that
    // the save button opens.
    ModalWatch box(
        [&](QWidget& shown) {
          auto& messageBox = static_cast<QMessageBox&>(shown);
          question = messageBox.text();
          caption = messageBox.windowTitle();
          icon = messageBox.icon();
          messageBox.button(QMessageBox::Yes)->click();
        },
        {&modal});
    QTest::mouseClick(modal.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
    EXPECT_TRUE(box.Seen());
  });
  EXPECT_TRUE(Configure(state, (temp / "current.ini").string(), newFile));
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(question, QString::fromUtf8("Сохранить изменения?"));
  EXPECT_EQ(caption, QString::fromUtf8("Бонусы и скидки"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  CDiscountList saved(state.context);
  saved.LoadFromFile(newFile);
  // Only F1 remains in the saved new file.
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Get(0)->m_Gsm, "F1");
  // The current rules were read from their file; the dialog left them.
  EXPECT_EQ(state.currentRules.Count(), 1);
}

TEST_F(ConfigurationFlowTest, TheTestDialogIsOneInstanceForAllConfigurationCalls) {
  WriteRules(state, temp / "current.ini", 1);
  WriteRules(state, temp / "new.ini", 1);
  std::vector<QPointer<QWidget>> testForms;
  // Two configuration calls, each pressing bu_test once, then rejecting the test dialog and then
  // the main dialog.
  for (int call = 0; call < 2; ++call) {
    ModalWatch watch([&](QWidget& modal) {
      ModalWatch test(
          [&](QWidget& shown) {
            testForms.emplace_back(&shown);
            static_cast<QDialog&>(shown).reject();
          },
          {&modal});
      QTest::mouseClick(modal.findChild<QPushButton*>("bu_test"), Qt::LeftButton);
      EXPECT_TRUE(test.Seen());
      static_cast<QDialog&>(modal).reject();
    });
    EXPECT_TRUE(Configure(state, (temp / "current.ini").string(), (temp / "new.ini").string()));
    EXPECT_TRUE(watch.Seen());
  }
  // The test dialog outlives both calls, and both presses showed the same widget, so one instance
  // serves every call.
  ASSERT_EQ(testForms.size(), 2u);
  ASSERT_FALSE(testForms[0].isNull());
  EXPECT_TRUE(testForms[0]->inherits("velnor::ui::TTestForm"));
  EXPECT_EQ(testForms[0], testForms[1]);
}

// A host's application keeps the translators the host gave it (here none):
// the module installs its own only in an application of its own.
TEST_F(ConfigurationFlowTest, AHostApplicationKeepsItsTranslators) {
  WriteRules(state, temp / "current.ini", 1);
  WriteRules(state, temp / "new.ini", 1);
  ModalWatch watch([&](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  EXPECT_TRUE(Configure(state, (temp / "current.ini").string(), (temp / "new.ini").string()));
  EXPECT_TRUE(watch.Seen());
  // "&Yes" is still untranslated after Configure, so no translator was added to the running
  // application.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

// Run by OwnApplicationTest in a process of its own, with a display but
// without a QApplication: the module makes its own, which speaks Russian in
// the question boxes and the file dialogs, Qt's own texts included.
TEST(OwnApplicationChild, DISABLED_SpeaksRussian) {
  const char* directory = getenv("VELNOR_UI_TESTS_DIRECTORY");
  // Both markers come from RunChildTest; without them the test fails instead of running inside the
  // parent's process.
  if (getenv("VELNOR_UI_TESTS_WITHOUT_APPLICATION") == nullptr || directory == nullptr) {
    FAIL() << "runs only as the child process that OwnApplicationTest starts";
  }
  const std::filesystem::path dir(directory);
  FakeHost host;
  host.paymentList.Add(0, M("Наличные"));
  ModuleState state{NewQtDialogFactory()};
  state.context.hostRequest = FakeHost::RequestProc;
  state.catalogue = std::make_unique<CPayment>(state.context);
  state.context.catalogue = state.catalogue.get();
  WriteRules(state, dir / "current.ini", 1);
  WriteRules(state, dir / "new.ini", 2);
  // The first dialogs made create the module's application, which the
  // watches need; the configuration call below reuses it.
  {
    CDiscountList fresh(state.context);
    state.dialogFactory->Create(state.currentRules, fresh);
  }
  ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  // The module's application translates Qt's own button texts into Russian.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&Да"));

  QStringList questionButtons, fileDialogLabels, english;
  ModalWatch watch([&](QWidget& modal) {
    auto* view = modal.findChild<QTreeWidget*>("DscList2");
    ASSERT_NE(view, nullptr);
    // After the first new rule is deleted, SaveToFileBtn opens a file dialog, which is rejected,
    // and CancelBtn opens a question, which is answered Yes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(view->topLevelItem(0)).center());
    QTest::mouseClick(modal.findChild<QPushButton*>("DelBtn"), Qt::LeftButton);
    {
      ModalWatch chooser(
          [&](QWidget& shown) {
            auto& files = static_cast<QFileDialog&>(shown);
            files.setViewMode(QFileDialog::Detail);
            fileDialogLabels << files.windowTitle() << files.labelText(QFileDialog::LookIn)
                             << files.labelText(QFileDialog::Reject);
            // EnglishTexts collects any texts of the dialog left in English; the list must end up
            // empty.
            english << ui::testing::EnglishTexts(files);
            files.reject();
          },
          {&modal});
      QTest::mouseClick(modal.findChild<QPushButton*>("SaveToFileBtn"), Qt::LeftButton);
      EXPECT_TRUE(chooser.Seen());
    }
    ModalWatch box(
        [&](QWidget& shown) {
          auto& question = static_cast<QMessageBox&>(shown);
          for (auto button : {QMessageBox::Yes, QMessageBox::No})
            questionButtons << question.button(button)->text().remove(QLatin1Char('&'));
          english << ui::testing::EnglishTexts(question);
          question.button(QMessageBox::Yes)->click();
        },
        {&modal});
    QTest::mouseClick(modal.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    EXPECT_TRUE(box.Seen());
  });
  EXPECT_TRUE(Configure(state, (dir / "current.ini").string(), (dir / "new.ini").string()));
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(questionButtons, QStringList({QString::fromUtf8("Да"), QString::fromUtf8("Нет")}));
  EXPECT_EQ(fileDialogLabels, QStringList({QString::fromUtf8("Сохранить как"),
                                           QString::fromUtf8("Папка:"),
                                           QString::fromUtf8("Отмена")}));
  EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1String(" | ")).toStdString();
  state.dialogs.reset();
}

// Runs the disabled test `filter` of this program in a child process without
// a QApplication, in `environment` plus the child's markers; its stderr.
std::string RunChildTest(QProcessEnvironment environment, const TempDir& temp, const char* filter) {
  // The markers let the disabled child test run; the directory is the parent's temporary one,
  // where the child writes its rule files.
  environment.insert("VELNOR_UI_TESTS_WITHOUT_APPLICATION", "1");
  environment.insert("VELNOR_UI_TESTS_DIRECTORY", QString::fromStdString(temp.Path().string()));
  QProcess child;
  child.setProcessEnvironment(environment);
  // Reruns this test program with disabled tests enabled and only `filter` selected.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", QString("--gtest_filter=") + filter});
  // Waits up to 60 seconds for the child to end.
  EXPECT_TRUE(child.waitForFinished(60000));
  const std::string out = child.readAllStandardOutput().toStdString();
  const std::string err = child.readAllStandardError().toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << out << err;
  // Requiring exactly one passed test and none skipped makes a child that did not run its test a
  // failure.
  EXPECT_THAT(out, HasSubstr("[  PASSED  ] 1 test"));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("SKIPPED")));
  return err;
}

TEST(OwnApplicationTest, TheModulesOwnApplicationSpeaksRussian) {
  TempDir temp;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Offscreen gives the child a display platform without a real screen.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // The dialog state goes to a throwaway settings directory.
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString((temp / "config").string()));
  RunChildTest(environment, temp, "OwnApplicationChild.DISABLED_SpeaksRussian");
}

// Run by NoDisplayTest in a process of its own, without a QApplication and
// without any display variable (see qt_test_main.cpp).
TEST(NoDisplayChild, DISABLED_ConfigurationFailsSayingWhy) {
  const char* directory = getenv("VELNOR_UI_TESTS_DIRECTORY");
  if (getenv("VELNOR_UI_TESTS_WITHOUT_APPLICATION") == nullptr || directory == nullptr) {
    FAIL() << "runs only as the child process that NoDisplayTest starts";
  }
  const std::filesystem::path dir(directory);
  // Log lines go to host.LOG in the child's directory and are read back below.
  ModuleLog().Start(dir / "host", ".LOG");
  ModuleState state{NewQtDialogFactory()};
  WriteRules(state, dir / "current.ini", 1);
  // The new file holds no rules.
  WriteRules(state, dir / "new.ini", 0);
  // Without a display, Configure returns false, creates no QApplication and leaves the current
  // rules as read from their file.
  EXPECT_FALSE(Configure(state, (dir / "current.ini").string(), (dir / "new.ini").string()));
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(state.currentRules.Count(), 1);
  EXPECT_THAT(velnor::testing::ReadFileBytes(dir / "host.LOG"), HasSubstr(kNoDisplay));
  state.dialogs.reset();
  ModuleLog().Stop();
}

TEST(NoDisplayTest, ConfigurationFailsAndSaysSoOnStderrAndInTheLog) {
  TempDir temp;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With all three display variables removed, the child has no display under the DisplayAvailable
  // rules tested above.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    environment.remove(QString::fromLatin1(name));
  }
  const std::string err =
      RunChildTest(environment, temp, "NoDisplayChild.DISABLED_ConfigurationFailsSayingWhy");
  // The child's stderr carries the same reason.
  EXPECT_THAT(err, HasSubstr(kNoDisplay));
}

}  // namespace
}  // namespace velnor
