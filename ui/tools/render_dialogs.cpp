// SPDX-License-Identifier: MIT
// velnor-render-dialogs OUTPUT_DIR
//
// Renders the configuration dialogs offscreen to PNG files in OUTPUT_DIR,
// filled from the demo station (the project's demo/ directory, laid out as a
// station by velnor-host's own code): the main dialog over the demo rules and
// a changed copy of them, the rule editor on a rule, the comparison of two
// differing rules, the discount test dialog after a calculation, the rule
// check's findings for the demo rules with a few mistakes added, shown with
// the main dialog on a 1024x768 screen as the dialog places them, and the
// sales forecast of the demo week under the demo's staged configuration.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimeEdit>
#include <QTreeWidget>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/discount_list.h"
#include "engine/forecast.h"
#include "engine/rule_check.h"
#include "engine/sales_journal.h"
#include "engine/texts.h"
#include "platform/paths.h"
#include "station/demo_station.h"
#include "station/operator_context.h"
#include "ui/config_dialog.h"
#include "ui/discount_test_dialog.h"
#include "ui/forecast_dialog.h"
#include "ui/rule_check_dialog.h"
#include "ui/rule_comparison.h"
#include "chart/qt_text.h"
#include "ui/rule_editor.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace {

namespace fs = std::filesystem;
using namespace velnor;

// The new configuration differs from the one in force: the day rate for cash
// is raised and the switched-off promotion is gone.
void PrepareNewConfiguration(CDiscountList& rules) {
  rules.Get(0)->SetItem(1, 40, 3.5);
  rules.Delete(4);
}

// A rule of all days and a one-row table, as the rule editor makes one.
std::unique_ptr<CDiscount> NewRule(int32_t payment, const char* fuelUtf8, TDateTime begin,
                                   TDateTime end, uint8_t rowType, long double value) {
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = payment;
  rule->m_Gsm = Utf8ToCp1251(fuelUtf8);
  rule->m_Params = Variant::ArrayOf({Variant(kAllText)});
  rule->m_BegTime = begin;
  rule->m_EndTime = end;
  rule->m_Days = 255;
  rule->SetItem(rowType, 0, value);
  return rule;
}

// Mistakes the rule check finds: a cash rule for the evening that overlaps
// the demo's day and night rules, one for a fuel the station does not sell
// and a diesel rule whose money discount exceeds the price.
void AddMistakes(CDiscountList& rules) {
  rules.Append(NewRule(0, "ВСЕ", EncodeTime(20, 0, 0), EncodeTime(23, 0, 0), dtPercent, 5));
  rules.Append(NewRule(0, "А-76", 0, EncodeTime(23, 59, 0), dtPercent, 1));
  rules.Append(NewRule(3, "ДТ", 0, EncodeTime(23, 59, 0), dtMoney, 70));
  rules.Sort();
}

// The position of the first rule that `wanted` accepts.
int Find(const CDiscountList& rules, const std::function<bool(const CDiscount&)>& wanted) {
  for (int i = 0; i < rules.Count(); ++i) {
    if (wanted(*rules.Get(i))) return i;
  }
  throw std::runtime_error("the demo rules lack a rule to show");
}

// The demo's cash rule for the day: two percentage rows.
bool CashByDay(const CDiscount& rule) {
  return rule.m_Payment == 0 && rule.m_Items.size() == 2 && rule.m_Items[0].m_Type == 1;
}

void SavePicture(const QImage& picture, const fs::path& file) {
  if (!picture.save(QString::fromStdString(file.string()), "PNG")) {
    throw std::runtime_error("cannot write " + file.string());
  }
  std::printf("%s\n", file.string().c_str());
}

void Save(QWidget& widget, const fs::path& file) {
  widget.show();
  QApplication::processEvents();
  SavePicture(widget.grab().toImage(), file);
}

// The smallest screen a desk has: the offscreen platform's one screen.
constexpr QSize kScreenSize(1024, 768);

// The offscreen platform's screen configuration; it must exist while the
// application starts.
std::unique_ptr<QTemporaryFile> WriteScreenConfiguration() {
  auto file = std::make_unique<QTemporaryFile>();
  if (!file->open()) throw std::runtime_error("cannot write the screen configuration");
  file->write(QStringLiteral(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": %1,)"
                             R"( "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                             R"( "dpr": 1}]})")
                  .arg(kScreenSize.width())
                  .arg(kScreenSize.height())
                  .toUtf8());
  file->flush();
  return file;
}

// The screen with `windows` where they stand on it, each outlined (the
// offscreen platform draws no window frames).
void SaveScreen(std::initializer_list<QWidget*> windows, const fs::path& file) {
  QApplication::processEvents();
  QImage screen(kScreenSize, QImage::Format_RGB32);
  screen.fill(QColor(58, 110, 165));
  QPainter painter(&screen);
  painter.setPen(QColor(40, 40, 40));
  for (QWidget* window : windows) {
    const QRect place = window->geometry();
    painter.drawPixmap(place.topLeft(), window->grab());
    painter.drawRect(place.adjusted(-1, -1, 0, 0));
  }
  painter.end();
  SavePicture(screen, file);
}

// The first error among the findings becomes the current finding, so that
// the main dialog selects its rule.
void ChooseFirstError(ui::TfmRuleCheck& check) {
  auto* findings = check.findChild<QTreeWidget*>("FindingList");
  const QString error = ui::FromModuleText(SeverityText(FindingSeverity::kError));
  for (int row = 0; row < findings->topLevelItemCount(); ++row) {
    if (findings->topLevelItem(row)->text(0) == error) {
      findings->setCurrentItem(findings->topLevelItem(row));
      return;
    }
  }
  throw std::runtime_error("the rule check found no error to show");
}

void Render(const fs::path& output) {
  const fs::path stationDir = station::CreateDemoStation(station::DemoSource(), "");
  struct Remove {
    fs::path dir;
    ~Remove() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } remove{stationDir};
  // The host data of the demo station, as velnor-host's tools see it.
  station::OperatorContext demo(stationDir);
  const std::string ruleFile = platform::ModuleTextFromPath(stationDir / "windows" / "cnf.INI");
  CDiscountList current(demo.Host());
  CDiscountList fresh(demo.Host());
  current.LoadFromFile(ruleFile);
  fresh.LoadFromFile(ruleFile);
  PrepareNewConfiguration(fresh);

  ui::TfmItemConfig editor(current);
  ui::TCompareDiscountForm compare(current, fresh);
  ui::TTestForm test;
  ui::RowColourTables rowColours;
  ui::TfmConfig main(current, fresh, editor, compare, [&]() -> ui::TTestForm& { return test; },
                     rowColours);
  main.show();
  // A selection marks the rules without an identical counterpart.
  auto* right = main.findChild<QTreeWidget*>("DscList2");
  right->setCurrentItem(right->topLevelItem(0));
  Save(main, output / "config-main.png");

  // (The dialog has sorted both lists by payment.) A statement rule, with
  // its sub-payment.
  editor.PrepareEdit(Find(fresh, [](const CDiscount& rule) { return rule.m_Payment == 4; }), fresh);
  Save(editor, output / "config-rule-editor.png");
  editor.hide();

  compare.ShowRules(Find(current, CashByDay), Find(fresh, CashByDay));
  Save(compare, output / "config-compare.png");
  compare.hide();

  test.SetRuleLists(current, fresh);
  test.show();
  test.findChild<QTimeEdit*>("DateTimePicker2")->setTime(QTime(12, 0));
  test.findChild<QDoubleSpinBox*>("RxSpinEdit1")->setValue(45);
  Save(test, output / "config-test.png");
  test.hide();
  main.hide();

  CDiscountList checked(demo.Host());
  checked.LoadFromFile(ruleFile);
  AddMistakes(checked);
  ui::TfmConfig checking(current, checked, editor, compare,
                         [&]() -> ui::TTestForm& { return test; }, rowColours);
  checking.show();
  checking.findChild<QPushButton*>("CheckBtn")->click();
  auto* check = checking.findChild<ui::TfmRuleCheck*>("fmRuleCheck");
  if (check == nullptr) throw std::runtime_error("\"Проверить\" showed no findings");
  ChooseFirstError(*check);
  SaveScreen({&checking, check}, output / "config-check.png");
  checking.hide();

  CDiscountList staged(demo.Host());
  staged.LoadFromFile(platform::ModuleTextFromPath(stationDir / "windows" / "NewBonus.ini"));
  CDiscountList inForce(demo.Host());
  inForce.LoadFromFile(ruleFile);
  ui::TForecastForm forecast(
      MakeForecast(ReadSalesJournal(stationDir / "sales_journal.csv"), inForce, staged),
      QStringLiteral("sales_journal.csv"));
  Save(forecast, output / "config-forecast.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velnor-render-dialogs OUTPUT_DIR\n");
    return 2;
  }
  std::unique_ptr<QTemporaryFile> screen;
  try {
    screen = WriteScreenConfiguration();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velnor-render-dialogs: %s\n", e.what());
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen->fileName().toLocal8Bit());
  }
  QApplication app(argc, argv);
  try {
    const fs::path output = argv[1];
    fs::create_directories(output);
    Render(output);
  } catch (const velnor::Exception& e) {
    std::fprintf(stderr, "velnor-render-dialogs: %s\n", velnor::Cp1251ToUtf8(e.what()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velnor-render-dialogs: %s\n", e.what());
    return 1;
  }
  return 0;
}
