// SPDX-License-Identifier: MIT
// TfmConfig: the main configuration dialog. The rules in force (left, read
// only) beside the configuration being prepared (right, editable), rows
// without an identical counterpart in red; create, edit, delete, compare,
// load, save, test, check, and finally write the new configuration to its file.
#pragma once

#include <QDialog>
#include <QRgb>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/discount_list.h"
#include "ui/row_colours.h"
#include "ui/stretch_layout.h"

class QEvent;
class QItemSelection;
class QPushButton;
class QTreeWidget;

namespace velnor::ui {

class TfmItemConfig;
class TfmRuleCheck;
class TCompareDiscountForm;
class TTestForm;

class TfmConfig : public QDialog {
  Q_OBJECT

public:
  // The editor and the comparison dialog belong to the same configuration
  // call; `testForm` gives the module's one discount test dialog, created on
  // first use; `rowColours` outlive the dialog (the module keeps them from
  // one opening to the next).
  TfmConfig(CDiscountList& currentRules, CDiscountList& newRules, TfmItemConfig& editor,
            TCompareDiscountForm& compare, std::function<TTestForm&()> testForm,
            RowColourTables& rowColours, QWidget* parent = nullptr);
  ~TfmConfig() override;

  // The file the "Записать" command writes (CP1251 module text); set by the
  // opener before the dialog is shown.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

protected:
  // The file dialogs of "Считать из файла" (an existing file) and "Сохранить
  // в файл": the chosen path, or an empty text when the operator cancelled.
  // Like the journal's, they open in the folder of FileName() when it exists.
  virtual QString ChooseFileToLoad();
  virtual QString ChooseFileToSave();
  // The file dialog of "Прогноз": the sales journal chosen, or an empty text
  // when the operator cancelled.
  virtual QString ChooseJournal();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The lists share the growth of the dialog; see AnchorControls.
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

private slots:
  void AddRule();
  // Opens the editor on the selected rule: editable in the right list, only
  // shown in the left one.
  void EditSelectedRule();
  void DeleteSelectedRule();
  void CompareSelectedRules();
  void LoadNewListFromFile();
  void SaveNewListToFile();
  void ShowDiscountTest();
  // "Проверить": the rule check of the new list, in the findings window.
  void CheckNewList();
  // A finding was chosen: its rule becomes the selected row of the new list.
  void SelectNewListRule(int rule);
  // "Прогноз": the sales forecast of a chosen journal for the two lists.
  void ShowForecast();
  // "Записать": asks when there are changes, then writes the new list.
  void SaveAndClose();
  // "Отмена": asks when there are changes, then closes without writing.
  void CancelAndClose();

private:
  void CreateControls();
  // How the controls follow the dialog's growth beyond its designed size.
  void AnchorControls();
  // A list view drawn with the row text colours of `textColours`.
  QTreeWidget* CreateRuleView(const char* name, const QRect& geometry,
                              const std::vector<QRgb>& textColours);
  void ConnectHandlers();
  // Both views filled, no rule selected.
  void FillViews();
  // The new list entered and the first row of each view given the focus
  // mark, once per showing.
  void EnterNewListAtOpening();
  // `view` received the input focus: its list becomes the active one (the
  // right list editable, the left one only viewed) and its selected row the
  // selected rule.
  void EnterList(QTreeWidget* view);
  // A click in `view`: its selected row becomes the selected rule.
  void RememberSelectedRow(QTreeWidget* view);
  // Every row whose selection changed becomes the selected rule in turn;
  // then the identical rules are marked again.
  void FollowSelection(const QItemSelection& selected, const QItemSelection& deselected);

  void FillRuleList(QTreeWidget* view, CDiscountList& list);
  void SetEditMode(bool editable);
  void MarkTwins();
  // Shows a dialog opened from here modally. Those dialogs have no owner
  // window, so this one asks for the activation back when it closes.
  void ShowChild(QDialog& dialog);
  // Gives `view` the input focus. When the focus cannot move now (the
  // dialog is not the active window) the view is entered all the same.
  void FocusList(QTreeWidget* view);
  // The position of the view's selected row, or -1.
  static int SelectedRow(const QTreeWidget* view);
  bool HasSelectedRule() const;
  // Refills the right list after a command that may have changed the new
  // rule list, and counts the configuration as changed; findings on show
  // are checked again.
  void NewListChanged();

  // The folder of FileName(), where the station keeps its rule files; empty
  // when it does not exist.
  QString StationFolder() const;
  // A load that would create the file it was given: the operator is told.
  void ReportMissingFile(const QString& path);

  // The findings window on the screen beside the dialog, clear of the new
  // list, which its findings point into.
  void PlaceRuleCheck();
  // The findings on show checked again after the new list changed; closed
  // when the check fails, so that no finding of an older list stays in sight.
  void RecheckNewList();

  void RestoreColumnWidths();
  void SaveColumnWidths() const;

  CDiscountList& currentRules_;
  CDiscountList& newRules_;
  TfmItemConfig& editor_;
  TCompareDiscountForm& compare_;
  std::function<TTestForm&()> testForm_;
  RowColourTables& rowColours_;
  std::string fileName_;
  bool activated_ = false;  // the new list was entered for this showing

  // Position of the selected rule in activeList_; -1 when none is selected.
  int selectedIndex_ = -1;
  // The list whose view last received the focus; none until a view is entered.
  CDiscountList* activeList_ = nullptr;
  // Set by every command that may have changed the new rule list.
  bool modified_ = false;

  QTreeWidget* currentView_;
  QTreeWidget* newView_;
  QPushButton* loadButton_;
  QPushButton* saveToFileButton_;
  QPushButton* compareButton_;
  QPushButton* addButton_;
  QPushButton* editButton_;
  QPushButton* deleteButton_;
  QPushButton* testButton_;
  QPushButton* checkButton_;
  QPushButton* forecastButton_;
  QPushButton* saveButton_;
  QPushButton* cancelButton_;
  // The findings window, made on the first check and kept for the next.
  TfmRuleCheck* ruleCheck_ = nullptr;
  StretchLayout stretch_;
};

}  // namespace velnor::ui
