#include "ui/config_dialog.h"

#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <array>
#include <filesystem>
#include <utility>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "ui/discount_test_dialog.h"
#include "ui/fonts.h"
#include "ui/guarded.h"
#include "ui/qt_text.h"
#include "ui/row_colours.h"
#include "ui/rule_comparison.h"
#include "ui/rule_editor.h"
#include "ui/rule_row.h"
#include "ui/rule_row_delegate.h"
#include "ui/rule_twins.h"

namespace velnor::ui {
namespace {

constexpr std::array<int, 5> kColumnWidths = {26, 98, 63, 100, 130};
const QColor kCaptionGreen(0, 128, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

QStringList ColumnTitles() {
  return {QStringLiteral("№"), QStringLiteral("Вид оплаты"), QStringLiteral("ГСМ"),
          QStringLiteral("Период"), QStringLiteral("Примечание")};
}

QString ColumnsKey(const QTreeWidget* view) {
  return QStringLiteral("TfmConfig/%1.Columns").arg(view->objectName());
}

QString FileFilter() { return QStringLiteral("Файл конфигурации (*.ini)"); }

// A line along the bottom edge of its rectangle, sunken.
class BottomLine : public QFrame {
public:
  using QFrame::QFrame;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, height() - 2, width() - 1, height() - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  }
};

platform::MbResult AskYesNo(const QString& question) {
  return platform::ShowMessageBox(ToModuleText(question),
                                  ToModuleText(QStringLiteral("Бонусы и скидки")),
                                  platform::MbButtons::YesNo, platform::MbIcon::Warning);
}

void Warn(const QString& text) {
  platform::ShowMessageBox(ToModuleText(text), ToModuleText(QStringLiteral("Предупреждение")),
                           platform::MbButtons::Ok, platform::MbIcon::Warning);
}

std::string ModuleFileName(const QString& path) {
  return platform::ModuleTextFromPath(std::filesystem::path(path.toStdString()));
}

}  // namespace

TfmConfig::TfmConfig(CDiscountList& currentRules, CDiscountList& newRules, TfmItemConfig& editor,
                     TCompareDiscountForm& compare, std::function<TTestForm&()> testForm,
                     QWidget* parent)
    : QDialog(parent),
      currentRules_(currentRules),
      newRules_(newRules),
      editor_(editor),
      compare_(compare),
      testForm_(std::move(testForm)) {
  CreateControls();
  RestoreColumnWidths();
  ConnectHandlers();
  FormCreate();
}

TfmConfig::~TfmConfig() = default;

void TfmConfig::CreateControls() {
  setObjectName(QStringLiteral("fmConfig"));
  setWindowTitle(QStringLiteral("Настройка бонусов и скидок"));
  setFont(FormFont());
  resize(906, 429);
  setMinimumSize(700, 300);
  move(44, 186);

  auto caption = [this](const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(DialogFont("Tahoma", 13, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kCaptionGreen);
    label->setPalette(palette);
    return label;
  };
  auto button = [this](const char* name, const QString& text, const QRect& geometry) {
    auto* result = new QPushButton(text, this);
    result->setObjectName(QLatin1String(name));
    result->setGeometry(geometry);
    return result;
  };

  lbDisc = caption("lbDisc", QStringLiteral("Текущая конфигурация на АЗС:"), {8, 16, 441, 16});
  lbDisc2 = caption("lbDisc2", QStringLiteral("Новая конфигурация:"), {456, 16, 442, 16});
  DscList = CreateRuleList("DscList", {8, 32, 441, 289});
  DscList2 = CreateRuleList("DscList2", {455, 32, 441, 289});
  LoadFromFileBtn = button("LoadFromFileBtn", QStringLiteral("Считать из файла"), {9, 336, 129, 25});
  SaveToFileBtn = button("SaveToFileBtn", QStringLiteral("Сохранить в файл"), {146, 336, 129, 25});
  CompareBtn = button("CompareBtn", QStringLiteral("< Сравнить выбранные >"), {376, 327, 153, 27});
  AddBtn = button("AddBtn", QStringLiteral("Создать"), {632, 336, 83, 25});
  EditBtn = button("EditBtn", QStringLiteral("Изменить"), {723, 336, 83, 25});
  DelBtn = button("DelBtn", QStringLiteral("Удалить"), {813, 336, 83, 25});
  Bevel1 = new BottomLine(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(8, 360, 889, 18);
  bu_test = button("bu_test", QStringLiteral("Тест скидок"), {8, 384, 130, 37});
  SaveBtn = button("SaveBtn", QStringLiteral("Записать"), {725, 392, 83, 25});
  SaveBtn->setDefault(true);
  CancelBtn = button("CancelBtn", QStringLiteral("Отмена"), {814, 392, 83, 25});
}

QTreeWidget* TfmConfig::CreateRuleList(const char* name, const QRect& geometry) {
  auto* view = new QTreeWidget(this);
  view->setObjectName(QLatin1String(name));
  view->setGeometry(geometry);
  view->setColumnCount(static_cast<int>(kColumnWidths.size()));
  view->setHeaderLabels(ColumnTitles());
  for (size_t column = 0; column < kColumnWidths.size(); ++column) {
    view->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
  }
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setIndentation(0);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RowColourTables& colours = ConfigRowColours();
  view->setItemDelegate(
      new RuleRowDelegate(*view, view->objectName() == QLatin1String("DscList") ? colours.current
                                                                               : colours.fresh));
  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
  return view;
}

void TfmConfig::ConnectHandlers() {
  for (QTreeWidget* view : {DscList, DscList2}) {
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
              DscListSelectItem(selected, deselected);
            });
  }
  connect(AddBtn, &QPushButton::clicked, this, &TfmConfig::AddBtnClick);
  connect(EditBtn, &QPushButton::clicked, this, &TfmConfig::EditBtnClick);
  connect(DelBtn, &QPushButton::clicked, this, &TfmConfig::DelBtnClick);
  connect(CompareBtn, &QPushButton::clicked, this, &TfmConfig::CompareBtnClick);
  connect(LoadFromFileBtn, &QPushButton::clicked, this, &TfmConfig::LoadFromFileBtnClick);
  connect(SaveToFileBtn, &QPushButton::clicked, this, &TfmConfig::SaveToFileBtnClick);
  connect(bu_test, &QPushButton::clicked, this, &TfmConfig::bu_testClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TfmConfig::SaveBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TfmConfig::CancelBtnClick);
}

// --- The dialog --------------------------------------------------------------

void TfmConfig::FormCreate() {
  SelIndex = -1;
  FillRuleList(DscList, currentRules_);
  FillRuleList(DscList2, newRules_);
}

void TfmConfig::FormActivate() {
  FocusList(DscList2);
  for (QTreeWidget* view : {DscList, DscList2}) {
    if (view->topLevelItemCount() > 0) {
      view->selectionModel()->setCurrentIndex(view->model()->index(0, 0),
                                              QItemSelectionModel::NoUpdate);
    }
  }
}

void TfmConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once per showing: the dialog opens with the new list entered. Later
  // activations (after a dialog opened from here closes) keep the state.
  if (!activated_) {
    activated_ = true;
    Guarded([this] { FormActivate(); });
  }
}

void TfmConfig::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The focus row is drawn silver in a list without the input focus.
  if (event->type() == QEvent::ActivationChange) {
    DscList->viewport()->update();
    DscList2->viewport()->update();
  }
}

void TfmConfig::done(int result) {
  SaveColumnWidths();
  activated_ = false;
  QDialog::done(result);
}

void TfmConfig::keyPressEvent(QKeyEvent* event) {
  // Esc presses "Отмена", which asks before dropping changes.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CancelBtn->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TfmConfig::eventFilter(QObject* watched, QEvent* event) {
  QTreeWidget* view = nullptr;
  for (QTreeWidget* list : {DscList, DscList2}) {
    if (watched == list || watched == list->viewport()) view = list;
  }
  if (view == nullptr) return QDialog::eventFilter(watched, event);
  if (watched == view) {
    if (event->type() == QEvent::FocusIn) {
      // Entering a list is the operator's move (or a command's); the focus
      // that comes back with the window does not enter it again.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        view->viewport()->update();
        Guarded([this, view] { DscList2Enter(view); });
      }
    } else if (event->type() == QEvent::FocusOut) {
      view->viewport()->update();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Guarded([this, key] { DscListKeyDown(key); });
        return true;
      }
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    Guarded([this, view] { DscListClick(view); });
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    Guarded([this] { DscListDblClick(); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// --- The lists -----------------------------------------------------------------

void TfmConfig::DscList2Enter(QTreeWidget* view) {
  const bool editable = view != DscList;
  ActiveList = editable ? &newRules_ : &currentRules_;
  SetEditMode(editable);
  SelIndex = SelectedRow(view);
}

void TfmConfig::DscListClick(QTreeWidget* view) { SelIndex = SelectedRow(view); }

void TfmConfig::DscListSelectItem(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
  Guarded([&] {
    // Every row that lost or gained the selection becomes SelIndex in turn,
    // the newly selected last.
    for (const QItemSelection* change : {&deselected, &selected}) {
      for (const QItemSelectionRange& range : *change) {
        for (int row = range.top(); row <= range.bottom(); ++row) SelIndex = row;
      }
    }
    MarkTwins();
  });
}

void TfmConfig::DscListDblClick() { EditBtnClick(); }

void TfmConfig::DscListKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) EditBtnClick();
}

void TfmConfig::FillRuleList(QTreeWidget* view, CDiscountList& list) {
  view->setUpdatesEnabled(false);
  const auto resume = qScopeGuard([view] { view->setUpdatesEnabled(true); });

  const bool active = &list == ActiveList;
  const CDiscount* kept = nullptr;
  const int selected = SelectedRow(view);
  if (active && selected >= 0 && SelIndex >= 0 && SelIndex < list.Count()) {
    SelIndex = selected;
    if (SelIndex < list.Count()) kept = list.Get(SelIndex);
  }
  {
    // Removing the rows is no selection change of the operator's.
    const QSignalBlocker blocker(view->selectionModel());
    view->clear();
  }
  list.Sort();
  for (int i = 0; i < list.Count(); ++i) {
    new QTreeWidgetItem(view, RuleRowTexts(*list.Get(i), i, list.Host()));
  }
  if (!active) return;
  const int rows = view->topLevelItemCount();
  int row = -1;
  if (kept != nullptr) {
    SelIndex = list.IndexOf(kept);
    if (SelIndex >= 0 && SelIndex < rows) row = SelIndex;
  } else if (rows > 0) {
    row = rows - 1;
  } else {
    SelIndex = -1;
  }
  if (row >= 0) {
    // The focus mark goes with the selection, so that the highlighted row
    // is the one the commands act on.
    view->setCurrentItem(view->topLevelItem(row));
    view->scrollToItem(view->topLevelItem(row));
  }
}

void TfmConfig::SetEditMode(bool editable) {
  for (QPushButton* button : {AddBtn, DelBtn, SaveToFileBtn, LoadFromFileBtn}) {
    button->setEnabled(editable);
  }
  EditBtn->setText(editable ? QStringLiteral("Изменить") : QStringLiteral("Просмотр"));
}

void TfmConfig::MarkTwins() {
  const TwinMarks marks = MarkTwinRules(currentRules_, newRules_);
  RowColourTables& colours = ConfigRowColours();
  auto paint = [](const std::vector<bool>& matched, std::vector<QRgb>& table) {
    table.resize(matched.size());
    for (size_t i = 0; i < matched.size(); ++i) table[i] = matched[i] ? kBlack : kRed;
  };
  paint(marks.current, colours.current);
  paint(marks.fresh, colours.fresh);
  DscList->viewport()->update();
  DscList2->viewport()->update();
}

void TfmConfig::ShowChild(QDialog& dialog) {
  dialog.exec();
  activateWindow();
}

void TfmConfig::FocusList(QTreeWidget* view) {
  view->setFocus(Qt::OtherFocusReason);
  if (!view->hasFocus()) DscList2Enter(view);
}

int TfmConfig::SelectedRow(const QTreeWidget* view) {
  const QModelIndexList rows = view->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

bool TfmConfig::HasSelectedRule() const {
  return ActiveList != nullptr && SelIndex >= 0 && SelIndex < ActiveList->Count();
}

void TfmConfig::NewListChanged() {
  FillRuleList(DscList2, *ActiveList);
  FocusList(DscList2);
  Modified = true;
}

// --- Rule commands -------------------------------------------------------------

void TfmConfig::AddBtnClick() {
  Guarded([this] {
    // The button is enabled only while the new list is active.
    if (ActiveList != &newRules_) return;
    SelIndex = -1;
    editor_.PrepareEdit(-1, *ActiveList);
    ShowChild(editor_);
    NewListChanged();
  });
}

void TfmConfig::EditBtnClick() {
  Guarded([this] {
    if (!HasSelectedRule()) return;
    editor_.PrepareEdit(SelIndex, *ActiveList);
    ShowChild(editor_);
    if (ActiveList == &newRules_) {
      NewListChanged();
    } else {
      FocusList(DscList);
    }
  });
}

void TfmConfig::DelBtnClick() {
  Guarded([this] {
    if (ActiveList != &newRules_ || !HasSelectedRule()) return;
    ActiveList->Delete(SelIndex);
    NewListChanged();
  });
}

void TfmConfig::CompareBtnClick() {
  Guarded([this] {
    FocusList(DscList2);
    const int left = SelectedRow(DscList);
    if (left < 0) return Warn(QStringLiteral("Не выбрана скидка в левом окне!"));
    const int right = SelectedRow(DscList2);
    if (right < 0) return Warn(QStringLiteral("Не выбрана скидка в правом окне!"));
    compare_.ShowRules(left, right);
    ShowChild(compare_);
    if (ActiveList == &newRules_) {
      NewListChanged();
    } else {
      FocusList(DscList);
    }
  });
}

// --- Files -----------------------------------------------------------------------

QString TfmConfig::ChooseFileToLoad() {
  QFileDialog dialog(this, QString(), QString(), FileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("ini"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString TfmConfig::ChooseFileToSave() {
  QFileDialog dialog(this, QString(), QString(), FileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(QStringLiteral("ini"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void TfmConfig::LoadFromFileBtnClick() {
  // The load reports its own failures; anything else here fails silently.
  try {
    if (ActiveList != &newRules_) return;
    const QString path = ChooseFileToLoad();
    if (path.isEmpty()) return;
    ActiveList->LoadFromFile(ModuleFileName(path));
    Modified = true;
    FillRuleList(DscList2, newRules_);
  } catch (...) {
  }
}

void TfmConfig::SaveToFileBtnClick() {
  // The save reports its own failures; anything else here fails silently.
  try {
    if (ActiveList != &newRules_) return;
    const QString path = ChooseFileToSave();
    if (path.isEmpty()) return;
    ActiveList->SaveToFile(ModuleFileName(path));
  } catch (...) {
  }
}

// --- Test, save, cancel ----------------------------------------------------------

void TfmConfig::bu_testClick() {
  Guarded([this] {
    TTestForm& form = testForm_();
    form.SetRuleLists(currentRules_, newRules_);
    ShowChild(form);
  });
}

void TfmConfig::SaveBtnClick() {
  Guarded([this] {
    if (!Modified) return accept();
    if (AskYesNo(QStringLiteral("Сохранить изменения?")) != platform::MbResult::Yes) return;
    newRules_.SaveToFile(FileName);
    accept();
  });
}

void TfmConfig::CancelBtnClick() {
  Guarded([this] {
    if (!Modified) return reject();
    if (AskYesNo(QStringLiteral("Отменить изменения?")) == platform::MbResult::Yes) reject();
  });
}

// --- Form state ------------------------------------------------------------------

void TfmConfig::RestoreColumnWidths() {
  const QSettings settings(QStringLiteral("Velnor7"), QStringLiteral("Velnor7"));
  for (QTreeWidget* view : {DscList, DscList2}) {
    const QVariantList widths = settings.value(ColumnsKey(view)).toList();
    if (widths.size() != view->columnCount()) continue;
    for (int column = 0; column < widths.size(); ++column) {
      bool valid = false;
      const int width = widths[column].toInt(&valid);
      if (valid && width >= 0 && width <= 10000) view->setColumnWidth(column, width);
    }
  }
}

void TfmConfig::SaveColumnWidths() const {
  QSettings settings(QStringLiteral("Velnor7"), QStringLiteral("Velnor7"));
  for (const QTreeWidget* view : {DscList, DscList2}) {
    QVariantList widths;
    for (int column = 0; column < view->columnCount(); ++column) {
      widths.append(view->columnWidth(column));
    }
    settings.setValue(ColumnsKey(view), widths);
  }
}

}  // namespace velnor::ui
