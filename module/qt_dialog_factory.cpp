// SPDX-License-Identifier: MIT
#include "module/qt_dialog_factory.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QtGlobal>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/log.h"
#include "ui/config_dialog.h"
#include "ui/discount_test_dialog.h"
#include "ui/qt_message_box.h"
#include "ui/row_colours.h"
#include "ui/rule_comparison.h"
#include "ui/rule_editor.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using ui::QtMessageBoxer;
using ui::RowColourTables;
using ui::TCompareDiscountForm;
using ui::TfmConfig;
using ui::TfmItemConfig;
using ui::TTestForm;

constexpr char kNoDisplay[] =
    "Velnor7: the configuration dialog cannot be shown: there is no display "
    "(QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY are not set)";
constexpr char kNoWidgets[] =
    "Velnor7: the configuration dialog cannot be shown: the host's Qt application "
    "is not a QApplication";

// Every widget the factory made, for releasing them before the QApplication
// goes (at unload, or when the host's application ends first).
class WidgetRegistry {
public:
  template <typename T>
  T* Track(T* widget) {
    widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), nullptr), widgets_.end());
    widgets_.emplace_back(widget);
    return widget;
  }
  void DeleteAll() {
    for (QPointer<QWidget>& widget : widgets_) delete widget.data();
    widgets_.clear();
  }

private:
  std::vector<QPointer<QWidget>> widgets_;
};

// The dialogs of one configuration call. The main dialog and the editor are
// released after the showing; the comparison dialog stays with this object.
class QtConfigDialogs : public ConfigDialogs {
public:
  // Without widgets: ShowModal fails with `failure`.
  explicit QtConfigDialogs(std::string failure) : failure_(std::move(failure)) {}
  QtConfigDialogs(TfmConfig* main, TfmItemConfig* editor, TCompareDiscountForm* compare)
      : main_(main), editor_(editor), compare_(compare) {}
  ~QtConfigDialogs() override {
    ReleaseEditors();
    delete compare_.data();
  }

  void ShowModal(const std::string& newFile) override {
    if (!main_) {
      // The one failure of the dialog that is said aloud: the host cannot
      // tell it from an operator who closed the dialog otherwise.
      std::fprintf(stderr, "%s\n", failure_.c_str());
      WriteLog(LogLevel::kError, failure_);
      throw Exception(failure_);
    }
    const ui::ScopedQtMessageBoxes boxes;
    main_->SetFileName(newFile);
    main_->exec();
  }

  void ReleaseEditors() override {
    delete main_.data();
    delete editor_.data();
  }

private:
  std::string failure_;
  QPointer<TfmConfig> main_;
  QPointer<TfmItemConfig> editor_;
  QPointer<TCompareDiscountForm> compare_;
};

class QtDialogFactory;

// The living factory, for Qt's application-end hook, which takes no argument.
QtDialogFactory* living = nullptr;

// The module's boxes: Qt ones when the host runs a QApplication, the
// previously installed ones (the console's) otherwise; while the dialogs are
// shown, ScopedQtMessageBoxes makes them Qt ones in the module's own
// application too.
class HostApplicationBoxes : public platform::MessageBoxer {
public:
  explicit HostApplicationBoxes(const std::unique_ptr<QApplication>& ownApplication)
      : ownApplication_(ownApplication), previous_(platform::SetMessageBoxer(this)) {}
  ~HostApplicationBoxes() override { platform::SetMessageBoxer(previous_); }

  platform::MbResult Show(const platform::MessageBoxRequest& request) override {
    const bool hostApplication =
        qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && !ownApplication_;
    if (hostApplication) return qt_.Show(request);
    return previous_ ? previous_->Show(request) : platform::ConsoleMessageBoxer().Show(request);
  }

private:
  const std::unique_ptr<QApplication>& ownApplication_;
  QtMessageBoxer qt_;
  platform::MessageBoxer* previous_;
};

class QtDialogFactory : public DialogFactory {
public:
  QtDialogFactory() { living = this; }

  ~QtDialogFactory() override {
    if (postRoutine_) qRemovePostRoutine(&ReleaseAtApplicationEnd);
    // Widgets outlive no QApplication: with the host's application gone
    // they went with it (ReleaseAtApplicationEnd).
    if (QCoreApplication::instance() != nullptr) widgets_.DeleteAll();
    translator_.reset();
    application_.reset();
    living = nullptr;
  }

  std::unique_ptr<ConfigDialogs> Create(CDiscountList& current, CDiscountList& fresh) override {
    if (!EnsureApplication()) {
      return std::make_unique<QtConfigDialogs>(QCoreApplication::instance() ? kNoWidgets
                                                                             : kNoDisplay);
    }
    // The main dialog is given the other two, so they are made first.
    auto* editor = widgets_.Track(new TfmItemConfig(current));
    auto* compare = widgets_.Track(new TCompareDiscountForm(current, fresh));
    auto* main = widgets_.Track(new TfmConfig(
        current, fresh, *editor, *compare, [this]() -> TTestForm& { return TestForm(); },
        rowColours_));
    return std::make_unique<QtConfigDialogs>(main, editor, compare);
  }

private:
  // The one discount test dialog, made on first use; it lives as long as
  // the factory.
  TTestForm& TestForm() {
    if (!testForm_) testForm_ = widgets_.Track(new TTestForm());
    return *testForm_;
  }

  // A QApplication to show widgets in: the host's, or one of the module's
  // own when a display is available. The module's own stays until unload.
  bool EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
      if (!DisplayAvailable()) return false;
      // Qt adopts the environment's locale; the host's (and the module's
      // number text) must not change under it.
      const std::string locale = std::setlocale(LC_ALL, nullptr);
      application_ = std::make_unique<QApplication>(argc_, argv_);
      std::setlocale(LC_ALL, locale.c_str());
      InstallRussianTranslation();
    } else if (!application_ && !postRoutine_) {
      qAddPostRoutine(&ReleaseAtApplicationEnd);
      postRoutine_ = true;
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  }

  // Qt's own texts (standard buttons, file dialogs, context menus) in
  // Russian, for the module's own application only: a host's application
  // keeps the translators the host gave it. Without the translation files
  // Qt's English stays; the module's boxes and file dialogs set their
  // Russian texts themselves.
  void InstallRussianTranslation() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      WriteLog(LogLevel::kWarning,
               "Velnor7: Qt's Russian translation (qtbase_ru) is not installed");
      return;
    }
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
  }

  // The host's application is ending before the module is unloaded.
  static void ReleaseAtApplicationEnd() {
    if (!living) return;
    living->postRoutine_ = false;
    living->widgets_.DeleteAll();
  }

  int argc_ = 1;
  char name_[8] = "Velnor7";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
  // Installed in application_ only.
  std::unique_ptr<QTranslator> translator_;
  bool postRoutine_ = false;
  WidgetRegistry widgets_;
  QPointer<TTestForm> testForm_;
  // The main dialog's row colours, from one opening to the next.
  RowColourTables rowColours_;
  HostApplicationBoxes boxes_{application_};
};

}  // namespace

bool DisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  }
  return false;
}

std::unique_ptr<DialogFactory> NewQtDialogFactory() { return std::make_unique<QtDialogFactory>(); }

}  // namespace velnor
