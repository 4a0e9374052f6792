// SPDX-License-Identifier: MIT
#include "ui/config_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <array>
#include <filesystem>
#include <utility>

#include "engine/forecast.h"
#include "engine/rule_check.h"
#include "engine/sales_journal.h"
#include "engine/texts.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "ui/discount_test_dialog.h"
#include "ui/file_dialog_texts.h"
#include "chart/fonts.h"
#include "ui/form_builder.h"
#include "ui/forecast_dialog.h"
#include "ui/guarded.h"
#include "chart/qt_text.h"
#include "ui/row_colours.h"
#include "ui/rule_comparison.h"
#include "ui/rule_editor.h"
#include "ui/rule_check_dialog.h"
#include "ui/rule_row.h"
#include "ui/rule_row_delegate.h"
#include "ui/rule_twins.h"
#include "ui/window_placement.h"

namespace velnor::ui {
namespace {

// The client size that the controls' positions belong to.
constexpr QSize kDesignedSize(906, 429);
// One width per column, in the order of ColumnTitles; CreateRuleView takes the column count from
// this array's size, so both must keep five entries.
constexpr std::array<int, 5> kColumnWidths = {26, 98, 63, 100, 130};
// MarkTwins gives each row's text one of these two colours: black for a rule matched in the other
// list, red for one without a match.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

QStringList ColumnTitles() {
  return {QStringLiteral("№"), QStringLiteral("Вид оплаты"), QStringLiteral("ГСМ"),
          QStringLiteral("Период"), QStringLiteral("Примечание")};
}

// The key is built from the view's object name, e.g. "TfmConfig/DscList.Columns", so renaming a
// view drops the widths stored for it.
QString ColumnsKey(const QTreeWidget* view) {
  return QStringLiteral("TfmConfig/%1.Columns").arg(view->objectName());
}

// Both the load and the save chooser use this filter; its "*.ini" agrees with their default
// suffix.
QString FileFilter() { return QStringLiteral("Файл конфигурации (*.ini)"); }
QString JournalFilter() { return QStringLiteral("Журнал продаж (*.csv)"); }

// A line along the bottom edge of its rectangle, sunken.
class BottomLine : public QFrame {
public:
  using QFrame::QFrame;

protected:
  // Frame's own drawing is replaced: two lines one pixel apart, dark above light, give the sunken
  // look; for the 18-pixel Bevel1 they fall at y 16 and 17.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, height() - 2, width() - 1, height() - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  }
};

// The question and the caption go through the platform message box as module text; callers act
// only on a Yes.
platform::MbResult AskYesNo(const QString& question) {
  return platform::ShowMessageBox(ToModuleText(question), kBoxCaption,
                                  platform::MbButtons::YesNo, platform::MbIcon::Warning);
}

// Only an OK button is offered, so the result is not read.
void Warn(const QString& text) {
  platform::ShowMessageBox(ToModuleText(text), ToModuleText(QStringLiteral("Предупреждение")),
                           platform::MbButtons::Ok, platform::MbIcon::Warning);
}

// The Qt path goes to UTF-8 via toStdString, then through the platform conversion into the
// module's own text for the engine's file calls.
std::string ModuleFileName(const QString& path) {
  return platform::ModuleTextFromPath(std::filesystem::path(path.toStdString()));
}

// The file chosen in `dialog`, shown modally in Russian; an empty text when
// the operator cancelled.
QString ChosenFile(QFileDialog& dialog) {
  // The chooser's texts are made Russian before it is shown, as the dialog's own texts are.
  SetRussianTexts(dialog);
  // Cancelling and accepting with no file both give the empty text that callers test for.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

TfmConfig::TfmConfig(CDiscountList& currentRules, CDiscountList& newRules, TfmItemConfig& editor,
                     TCompareDiscountForm& compare, std::function<TTestForm&()> testForm,
                     RowColourTables& rowColours, QWidget* parent)
    : QDialog(parent),
      currentRules_(currentRules),
      newRules_(newRules),
      editor_(editor),
      compare_(compare),
      testForm_(std::move(testForm)),
      rowColours_(rowColours),
      stretch_(kDesignedSize) {
  // The order matters: AnchorControls finds the controls by object name, so they must exist first;
  // widths are restored once the views exist; stretch_ measures growth from kDesignedSize, which
  // CreateControls resizes the dialog to.
  CreateControls();
  AnchorControls();
  RestoreColumnWidths();
  ConnectHandlers();
  FillViews();
}

TfmConfig::~TfmConfig() = default;

void TfmConfig::CreateControls() {
  setObjectName(QStringLiteral("fmConfig"));
  setWindowTitle(QStringLiteral("Настройка бонусов и скидок"));
  setFont(FormFont());
  // Every geometry below belongs to this client size; the anchors move the controls from these
  // positions as the dialog grows.
  resize(kDesignedSize);
  setMinimumSize(700, 300);
  move(44, 186);

  PlaceHeading(this, "lbDisc", QStringLiteral("Текущая конфигурация на АЗС:"), {8, 16, 441, 16});
  PlaceHeading(this, "lbDisc2", QStringLiteral("Новая конфигурация:"), {456, 16, 442, 16});
  // Each view gets the colour table that MarkTwins later fills for its list.
  currentView_ = CreateRuleView("DscList", {8, 32, 441, 289}, rowColours_.current);
  newView_ = CreateRuleView("DscList2", {455, 32, 441, 289}, rowColours_.fresh);
  loadButton_ = Place<QPushButton>(this, "LoadFromFileBtn", QStringLiteral("Считать из файла"),
                                   {9, 336, 129, 25});
  saveToFileButton_ = Place<QPushButton>(this, "SaveToFileBtn", QStringLiteral("Сохранить в файл"),
                                         {146, 336, 129, 25});
  compareButton_ = Place<QPushButton>(this, "CompareBtn", QStringLiteral("< Сравнить выбранные >"),
                                      {376, 327, 153, 27});
  addButton_ = Place<QPushButton>(this, "AddBtn", QStringLiteral("Создать"), {632, 336, 83, 25});
  editButton_ = Place<QPushButton>(this, "EditBtn", QStringLiteral("Изменить"), {723, 336, 83, 25});
  deleteButton_ = Place<QPushButton>(this, "DelBtn", QStringLiteral("Удалить"), {813, 336, 83, 25});
  Place<BottomLine>(this, "Bevel1", {8, 360, 889, 18});
  testButton_ =
      Place<QPushButton>(this, "bu_test", QStringLiteral("Тест скидок"), {8, 384, 130, 37});
  checkButton_ =
      Place<QPushButton>(this, "CheckBtn", QStringLiteral("Проверить"), {146, 392, 100, 25});
  forecastButton_ =
      Place<QPushButton>(this, "ForecastBtn", QStringLiteral("Прогноз"), {254, 392, 100, 25});
  saveButton_ = Place<QPushButton>(this, "SaveBtn", QStringLiteral("Записать"), {725, 392, 83, 25});
  // Enter in the dialog presses "Записать", except in a list, where eventFilter takes Return and
  // Enter to open the editor.
  saveButton_->setDefault(true);
  cancelButton_ =
      Place<QPushButton>(this, "CancelBtn", QStringLiteral("Отмена"), {814, 392, 83, 25});
}

// The four entries of an anchor read as the left, top, right and bottom edges, as the lists' last
// entry kAll (taking all the height) shows.
void TfmConfig::AnchorControls() {
  using enum Follow;
  // The lists share the growth half and half and take all of the height;
  // the buttons under a list keep to it, the dialog's own to its corners.
  constexpr Anchors kLeftHalf = {kStay, kStay, kHalf, kStay};
  constexpr Anchors kRightHalf = {kHalf, kStay, kAll, kStay};
  constexpr Anchors kBottomLeft = {kStay, kAll, kStay, kAll};
  constexpr Anchors kBottomRight = {kAll, kAll, kAll, kAll};
  const std::pair<const char*, Anchors> anchors[] = {
      {"lbDisc", kLeftHalf},
      {"lbDisc2", kRightHalf},
      {"DscList", {kStay, kStay, kHalf, kAll}},
      {"DscList2", {kHalf, kStay, kAll, kAll}},
      {"LoadFromFileBtn", kBottomLeft},
      {"SaveToFileBtn", kBottomLeft},
      {"CompareBtn", {kHalf, kAll, kHalf, kAll}},
      {"AddBtn", kBottomRight},
      {"EditBtn", kBottomRight},
      {"DelBtn", kBottomRight},
      {"Bevel1", {kStay, kAll, kAll, kAll}},
      {"bu_test", kBottomLeft},
      {"CheckBtn", kBottomLeft},
      {"ForecastBtn", kBottomLeft},
      {"SaveBtn", kBottomRight},
      {"CancelBtn", kBottomRight},
  };
  // The names must be those given in CreateControls, and only direct children are searched.
  for (const auto& [name, anchor] : anchors) {
    stretch_.Add(findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly), anchor);
  }
}

// One list of rules, five fixed columns, whole-row single selection, no in-place editing; changes
// go through the editor dialog.
QTreeWidget* TfmConfig::CreateRuleView(const char* name, const QRect& geometry,
                                       const std::vector<QRgb>& textColours) {
  auto* view = Place<QTreeWidget>(this, name, geometry);
  view->setColumnCount(static_cast<int>(kColumnWidths.size()));
  view->setHeaderLabels(ColumnTitles());
  for (size_t column = 0; column < kColumnWidths.size(); ++column) {
    view->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
  }
  // With the last section not stretched, the columns keep exactly the widths set or restored.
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
  view->setItemDelegate(new RuleRowDelegate(*view, textColours));
  // The view itself brings focus and key events to eventFilter, its viewport the mouse events.
  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
  return view;
}

void TfmConfig::ConnectHandlers() {
  // A selection change in either view goes to FollowSelection, whichever list is active.
  for (QTreeWidget* view : {currentView_, newView_}) {
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
              FollowSelection(selected, deselected);
            });
  }
  connect(addButton_, &QPushButton::clicked, this, &TfmConfig::AddRule);
  connect(editButton_, &QPushButton::clicked, this, &TfmConfig::EditSelectedRule);
  connect(deleteButton_, &QPushButton::clicked, this, &TfmConfig::DeleteSelectedRule);
  connect(compareButton_, &QPushButton::clicked, this, &TfmConfig::CompareSelectedRules);
  connect(loadButton_, &QPushButton::clicked, this, &TfmConfig::LoadNewListFromFile);
  connect(saveToFileButton_, &QPushButton::clicked, this, &TfmConfig::SaveNewListToFile);
  connect(testButton_, &QPushButton::clicked, this, &TfmConfig::ShowDiscountTest);
  connect(checkButton_, &QPushButton::clicked, this, &TfmConfig::CheckNewList);
  connect(forecastButton_, &QPushButton::clicked, this, &TfmConfig::ShowForecast);
  connect(saveButton_, &QPushButton::clicked, this, &TfmConfig::SaveAndClose);
  connect(cancelButton_, &QPushButton::clicked, this, &TfmConfig::CancelAndClose);
}

// --- The dialog --------------------------------------------------------------

void TfmConfig::FillViews() {
  // Without a selected index FillRuleList keeps no rule selected, so both lists are filled afresh.
  selectedIndex_ = -1;
  FillRuleList(currentView_, currentRules_);
  FillRuleList(newView_, newRules_);
}

void TfmConfig::EnterNewListAtOpening() {
  // Focusing the new list makes it the active one, through the focus event or directly in
  // FocusList.
  FocusList(newView_);
  for (QTreeWidget* view : {currentView_, newView_}) {
    if (view->topLevelItemCount() > 0) {
      // NoUpdate gives each non-empty list a focus row at its first row without selecting it; an
      // empty list gets none.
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
    // done() clears the flag, so each showing enters the new list once.
    activated_ = true;
    Guarded([this] { EnterNewListAtOpening(); });
  }
}

void TfmConfig::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The anchored controls are moved for the new client size, measured against kDesignedSize.
  stretch_.Apply(event->size());
}

void TfmConfig::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The focus row is drawn silver in a list without the input focus.
  if (event->type() == QEvent::ActivationChange) {
    // Both lists are repainted because the focus row's colour depends on whether the window is
    // active.
    currentView_->viewport()->update();
    newView_->viewport()->update();
  }
}

void TfmConfig::done(int result) {
  // Every close, Записать or Отмена, stores the column widths.
  SaveColumnWidths();
  // The findings are of this opening's new list.
  if (ruleCheck_ != nullptr) ruleCheck_->close();
  // Cleared so the next showing enters the new list again in showEvent.
  activated_ = false;
  QDialog::done(result);
}

void TfmConfig::keyPressEvent(QKeyEvent* event) {
  // Esc presses "Отмена", which asks before dropping changes.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Esc goes through the cancel button rather than QDialog's own reject, so unsaved changes are
    // asked about.
    cancelButton_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TfmConfig::eventFilter(QObject* watched, QEvent* event) {
  // The view is found whether the event came to the list itself or to its viewport.
  QTreeWidget* view = nullptr;
  for (QTreeWidget* list : {currentView_, newView_}) {
    if (watched == list || watched == list->viewport()) view = list;
  }
  if (view == nullptr) return QDialog::eventFilter(watched, event);
  if (watched == view) {
    if (event->type() == QEvent::FocusIn) {
      // Entering a list is the operator's move (or a command's); the focus
      // that comes back with the window does not enter it again.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus that returns when the window is reactivated, or after a popup, does not enter the
      // list again, so the selected index and edit mode stay as they were.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        view->viewport()->update();
        Guarded([this, view] { EnterList(view); });
      }
    } else if (event->type() == QEvent::FocusOut) {
      view->viewport()->update();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Consumed here so the default button "Записать" is not pressed as well.
        EditSelectedRule();
        return true;
      }
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    // A click on an already selected row changes no selection, so the row is read here too.
    Guarded([this, view] { RememberSelectedRow(view); });
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    // Consumed so the view does not act on the double click itself; the editor opens on the active
    // list's selected rule.
    EditSelectedRule();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// --- The lists -----------------------------------------------------------------

void TfmConfig::EnterList(QTreeWidget* view) {
  // Only the new list is editable; entering the current one disables the list-changing buttons and
  // makes the editor a viewer.
  const bool editable = view != currentView_;
  activeList_ = editable ? &newRules_ : &currentRules_;
  SetEditMode(editable);
  selectedIndex_ = SelectedRow(view);
}

void TfmConfig::RememberSelectedRow(QTreeWidget* view) { selectedIndex_ = SelectedRow(view); }

void TfmConfig::FollowSelection(const QItemSelection& selected,
                                const QItemSelection& deselected) {
  // The last row of the last range wins, and deselected rows come first, so with row 2 deselected
  // and row 5 selected the index ends at 5; with only a deselection it stays on the row left.
  Guarded([&] {
    // The newly selected row comes last.
    for (const QItemSelection* change : {&deselected, &selected}) {
      for (const QItemSelectionRange& range : *change) {
        for (int row = range.top(); row <= range.bottom(); ++row) selectedIndex_ = row;
      }
    }
    // The twin colours are recomputed on every selection change.
    MarkTwins();
  });
}

void TfmConfig::FillRuleList(QTreeWidget* view, CDiscountList& list) {
  view->setUpdatesEnabled(false);
  // The guard turns updates back on even when a step below throws.
  const auto resume = qScopeGuard([view] { view->setUpdatesEnabled(true); });

  // Only the active list keeps its selected rule; the rule's address is taken before Sort, so its
  // new position can be found afterwards.
  const bool active = &list == activeList_;
  const CDiscount* kept = nullptr;
  const int selected = SelectedRow(view);
  // After a delete at row 2 the view still shows the old rows: kept becomes the rule now at 2, or,
  // when the last row was deleted, index 2 is out of range and the last row is chosen below.
  if (active && selected >= 0 && selectedIndex_ >= 0 && selectedIndex_ < list.Count()) {
    selectedIndex_ = selected;
    if (selectedIndex_ < list.Count()) kept = list.Get(selectedIndex_);
  }
  {
    // Removing the rows is no selection change of the operator's.
    const QSignalBlocker blocker(view->selectionModel());
    view->clear();
  }
  // The list is sorted on every fill, so the "№" column is the sorted position.
  list.Sort();
  for (int i = 0; i < list.Count(); ++i) {
    // Each item is owned by the view and is removed again by the next clear().
    new QTreeWidgetItem(view, RuleRowTexts(*list.Get(i), i, list.Host()));
  }
  if (!active) return;
  const int rows = view->topLevelItemCount();
  int row = -1;
  if (kept != nullptr) {
    selectedIndex_ = list.IndexOf(kept);
    if (selectedIndex_ >= 0 && selectedIndex_ < rows) row = selectedIndex_;
  } else if (rows > 0) {
    // With no kept rule, e.g. after AddRule set the index to -1, the last row, where the new rule
    // is taken to be, is selected.
    row = rows - 1;
  } else {
    selectedIndex_ = -1;
  }
  if (row >= 0) {
    // The focus mark goes with the selection, so that the highlighted row
    // is the one the commands act on.
    view->setCurrentItem(view->topLevelItem(row));
    view->scrollToItem(view->topLevelItem(row));
  }
}

void TfmConfig::SetEditMode(bool editable) {
  // The four buttons that change the new list or its file; the edit button stays enabled for both
  // lists.
  for (QPushButton* button : {addButton_, deleteButton_, saveToFileButton_, loadButton_}) {
    button->setEnabled(editable);
  }
  editButton_->setText(editable ? QStringLiteral("Изменить") : QStringLiteral("Просмотр"));
}

void TfmConfig::MarkTwins() {
  // The marks hold one flag per rule of each list; e.g. a current list of three rules, two
  // matched, gets black, black, red.
  const TwinMarks marks = MarkTwinRules(currentRules_, newRules_);
  auto paint = [](const std::vector<bool>& matched, std::vector<QRgb>& table) {
    table.resize(matched.size());
    for (size_t i = 0; i < matched.size(); ++i) table[i] = matched[i] ? kBlack : kRed;
  };
  paint(marks.current, rowColours_.current);
  paint(marks.fresh, rowColours_.fresh);
  // Repainted because the delegates draw with the tables just refilled.
  currentView_->viewport()->update();
  newView_->viewport()->update();
}

void TfmConfig::ShowChild(QDialog& dialog) {
  // Modal; activating the window afterwards brings the focus back with ActiveWindowFocusReason,
  // which eventFilter does not treat as entering a list.
  dialog.exec();
  activateWindow();
}

void TfmConfig::FocusList(QTreeWidget* view) {
  view->setFocus(Qt::OtherFocusReason);
  // When the window is not active setFocus gives no focus and no FocusIn follows, so the list is
  // entered directly.
  if (!view->hasFocus()) EnterList(view);
}

int TfmConfig::SelectedRow(const QTreeWidget* view) {
  const QModelIndexList rows = view->selectionModel()->selectedRows();
  // -1 when nothing is selected; with single selection there is at most one row.
  return rows.isEmpty() ? -1 : rows.front().row();
}

bool TfmConfig::HasSelectedRule() const {
  // The index is checked against the active list, which may have shrunk since it was set.
  return activeList_ != nullptr && selectedIndex_ >= 0 && selectedIndex_ < activeList_->Count();
}

void TfmConfig::NewListChanged() {
  // Callers reach this only while the new list is active, so activeList_ is newRules_. The list
  // counts as changed even when the editor was cancelled.
  FillRuleList(newView_, *activeList_);
  FocusList(newView_);
  modified_ = true;
  RecheckNewList();
}

// --- Rule commands -------------------------------------------------------------

void TfmConfig::AddRule() {
  Guarded([this] {
    // The button is enabled only while the new list is active.
    if (activeList_ != &newRules_) return;
    // An index of -1 tells PrepareEdit to make a new rule, and tells FillRuleList to select the
    // last row afterwards.
    selectedIndex_ = -1;
    editor_.PrepareEdit(-1, *activeList_);
    ShowChild(editor_);
    NewListChanged();
  });
}

void TfmConfig::EditSelectedRule() {
  Guarded([this] {
    if (!HasSelectedRule()) return;
    editor_.PrepareEdit(selectedIndex_, *activeList_);
    ShowChild(editor_);
    // The current list was only viewed, so it is just focused again.
    if (activeList_ == &newRules_) {
      NewListChanged();
    } else {
      FocusList(currentView_);
    }
  });
}

void TfmConfig::DeleteSelectedRule() {
  Guarded([this] {
    if (activeList_ != &newRules_ || !HasSelectedRule()) return;
    // The view still shows the deleted row until NewListChanged refills it.
    activeList_->Delete(selectedIndex_);
    NewListChanged();
  });
}

void TfmConfig::CompareSelectedRules() {
  Guarded([this] {
    // The new list is entered first, so the refresh below normally follows the compare; the rows
    // are read from each view's selection, not from selectedIndex_.
    FocusList(newView_);
    const int left = SelectedRow(currentView_);
    if (left < 0) return Warn(QStringLiteral("Не выбрана скидка в левом окне!"));
    const int right = SelectedRow(newView_);
    if (right < 0) return Warn(QStringLiteral("Не выбрана скидка в правом окне!"));
    compare_.ShowRules(left, right);
    ShowChild(compare_);
    if (activeList_ == &newRules_) {
      NewListChanged();
    } else {
      FocusList(currentView_);
    }
  });
}

// --- Files -----------------------------------------------------------------------

QString TfmConfig::ChooseFileToLoad() {
  QFileDialog dialog(this, QString(), StationFolder(), FileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("ini"));
  return ChosenFile(dialog);
}

QString TfmConfig::ChooseFileToSave() {
  QFileDialog dialog(this, QString(), StationFolder(), FileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // No overwrite question is asked; the default suffix adds ".ini" to a name without one.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(QStringLiteral("ini"));
  return ChosenFile(dialog);
}

QString TfmConfig::ChooseJournal() {
  QFileDialog dialog(this, QString(), StationFolder(), JournalFilter());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return ChosenFile(dialog);
}

QString TfmConfig::StationFolder() const {
  // The choosers open in the configuration file's folder when it exists; otherwise the empty text
  // leaves the starting folder to QFileDialog.
  if (fileName_.empty()) return {};
  const QFileInfo file(FromModuleText(fileName_));
  return file.absoluteDir().exists() ? file.absolutePath() : QString();
}

void TfmConfig::ReportMissingFile(const QString& path) {
  // The path is shown with the platform's separators.
  platform::ShowMessageBox(
      ToModuleText(QStringLiteral("Файл не найден: %1").arg(QDir::toNativeSeparators(path))),
      kBoxCaption, platform::MbButtons::Ok, platform::MbIcon::Error);
}

void TfmConfig::LoadNewListFromFile() {
  // The load reports its own failures, but it would take a file that is not
  // there for an empty one and create it: that is told here, and nothing
  // changes. Anything else here fails silently.
  try {
    if (activeList_ != &newRules_) return;
    const QString path = ChooseFileToLoad();
    if (path.isEmpty()) return;
    // The load is not called for a missing file, so no empty file is made and the list stays as it
    // was.
    if (!QFileInfo(path).isFile()) return ReportMissingFile(path);
    activeList_->LoadFromFile(ModuleFileName(path));
    // Set before the refill, which also sorts the loaded list.
    modified_ = true;
    FillRuleList(newView_, newRules_);
    RecheckNewList();
  } catch (...) {
  }
}

void TfmConfig::SaveNewListToFile() {
  // The save reports its own failures; anything else here fails silently.
  try {
    if (activeList_ != &newRules_) return;
    const QString path = ChooseFileToSave();
    if (path.isEmpty()) return;
    // modified_ is left as it is, so Записать still asks before writing the configuration file.
    activeList_->SaveToFile(ModuleFileName(path));
  } catch (...) {
  }
}

// --- Test, save, cancel ----------------------------------------------------------

void TfmConfig::ShowDiscountTest() {
  Guarded([this] {
    // The form is fetched anew for every showing, and both lists are set before it shows, as the
    // new list may have been replaced.
    TTestForm& form = testForm_();
    form.SetRuleLists(currentRules_, newRules_);
    ShowChild(form);
  });
}

void TfmConfig::CheckNewList() {
  Guarded([this] {
    const std::vector<RuleFinding> findings = CheckRules(newRules_);
    // The findings window is made once and kept as a child of this dialog, so RuleChosen is
    // connected only once.
    if (ruleCheck_ == nullptr) {
      ruleCheck_ = new TfmRuleCheck(this);
      connect(ruleCheck_, &TfmRuleCheck::RuleChosen, this, &TfmConfig::SelectNewListRule);
    }
    ruleCheck_->ShowFindings(findings);
    // A window the operator has placed stays where it is.
    if (!ruleCheck_->isVisible()) PlaceRuleCheck();
    ruleCheck_->show();
    ruleCheck_->raise();
    ruleCheck_->activateWindow();
  });
}

void TfmConfig::PlaceRuleCheck() {
  // The findings window has no frame before it is first shown; the dialog's
  // is as thick.
  const QSize frame = frameGeometry().size() - size();
  // The new list in global coordinates, as the frames and the screen are.
  const QRect newList(newView_->mapToGlobal(QPoint(0, 0)), newView_->size());
  const QRect place = PlaceClearOf(frameGeometry(), newList, ruleCheck_->size() + frame,
                                   screen()->availableGeometry());
  ruleCheck_->resize(place.size() - frame);
  ruleCheck_->move(place.topLeft());
}

void TfmConfig::RecheckNewList() {
  // Findings are refreshed only while the window shows them.
  if (ruleCheck_ == nullptr || !ruleCheck_->isVisible()) return;
  Guarded([this] {
    try {
      ruleCheck_->ShowFindings(CheckRules(newRules_));
    } catch (...) {
      // A failed check closes the window, so findings of the list before the change are not left
      // shown; the error goes on to Guarded.
      ruleCheck_->close();
      throw;
    }
  });
}

void TfmConfig::SelectNewListRule(int rule) {
  Guarded([this, rule] {
    // The list may have changed since the check.
    if (rule < 0 || rule >= newView_->topLevelItemCount()) return;
    FocusList(newView_);
    QTreeWidgetItem* row = newView_->topLevelItem(rule);
    // Selecting the row also sets selectedIndex_ through FollowSelection.
    newView_->setCurrentItem(row);
    newView_->scrollToItem(row);
  });
}

void TfmConfig::ShowForecast() {
  // A journal that cannot be read is named, with its line, in the error box.
  Guarded([this] {
    const QString path = ChooseJournal();
    if (path.isEmpty()) return;
    // A week of a busy station takes a moment to replay.
    const Forecast forecast = [&] {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      // The cursor is restored even when reading the journal throws.
      const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
      return MakeForecast(ReadSalesJournal(std::filesystem::path(path.toStdString())),
                          currentRules_, newRules_);
    }();
    // The form is built and destroyed within this call; the forecast is made before it opens.
    TForecastForm form(forecast, QFileInfo(path).fileName());
    ShowChild(form);
  });
}

void TfmConfig::SaveAndClose() {
  Guarded([this] {
    // An unchanged configuration closes without writing or asking.
    if (!modified_) return accept();
    // Any answer but Yes leaves the dialog open and nothing written.
    if (AskYesNo(QStringLiteral("Сохранить изменения?")) != platform::MbResult::Yes) return;
    newRules_.SaveToFile(fileName_);
    accept();
  });
}

void TfmConfig::CancelAndClose() {
  Guarded([this] {
    // Nothing to lose: closes without asking; a No keeps the dialog open.
    if (!modified_) return reject();
    if (AskYesNo(QStringLiteral("Отменить изменения?")) == platform::MbResult::Yes) reject();
  });
}

// --- Form state ------------------------------------------------------------------

void TfmConfig::RestoreColumnWidths() {
  // A stored list is used only when it has one entry per column, and each width only when it is a
  // number from 0 to 10000; otherwise the width stays as CreateRuleView set it.
  const QSettings settings(QStringLiteral("Velnor7"), QStringLiteral("Velnor7"));
  for (QTreeWidget* view : {currentView_, newView_}) {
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
  // Called from done, so the widths of every closing are kept, under the keys RestoreColumnWidths
  // reads.
  QSettings settings(QStringLiteral("Velnor7"), QStringLiteral("Velnor7"));
  for (const QTreeWidget* view : {currentView_, newView_}) {
    QVariantList widths;
    for (int column = 0; column < view->columnCount(); ++column) {
      widths.append(view->columnWidth(column));
    }
    settings.setValue(ColumnsKey(view), widths);
  }
}

}  // namespace velnor::ui
