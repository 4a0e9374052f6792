// TfmConfig: the main configuration dialog. The rules in force (left, read
// only) beside the configuration being prepared (right, editable), rows
// without an identical counterpart in red; create, edit, delete, compare,
// load, save, test, and finally write the new configuration to FileName.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "engine/discount_list.h"

class QEvent;
class QFrame;
class QItemSelection;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace velnor::ui {

class TfmItemConfig;
class TCompareDiscountForm;
class TTestForm;

class TfmConfig : public QDialog {
  Q_OBJECT

public:
  // The editor and the comparison dialog belong to the same configuration
  // call; `testForm` gives the module's one discount test dialog, created on
  // first use.
  TfmConfig(CDiscountList& currentRules, CDiscountList& newRules, TfmItemConfig& editor,
            TCompareDiscountForm& compare, std::function<TTestForm&()> testForm,
            QWidget* parent = nullptr);
  ~TfmConfig() override;

  // The file the "Записать" command writes (CP1251 module text).
  std::string FileName;

protected:
  // The file dialogs of "Считать из файла" and "Сохранить в файл": the chosen
  // path, or an empty text when the operator cancelled.
  virtual QString ChooseFileToLoad();
  virtual QString ChooseFileToSave();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

private slots:
  void FormCreate();
  void FormActivate();
  void AddBtnClick();
  void EditBtnClick();
  void DelBtnClick();
  void CompareBtnClick();
  void LoadFromFileBtnClick();
  void SaveToFileBtnClick();
  void bu_testClick();
  void SaveBtnClick();
  void CancelBtnClick();

private:
  void CreateControls();
  QTreeWidget* CreateRuleList(const char* name, const QRect& geometry);
  void ConnectHandlers();
  // The shared handlers of the two list views; `view` is the one that
  // received the focus, the click or the key.
  void DscList2Enter(QTreeWidget* view);
  void DscListClick(QTreeWidget* view);
  void DscListSelectItem(const QItemSelection& selected, const QItemSelection& deselected);
  void DscListDblClick();
  void DscListKeyDown(int key);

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
  // rule list, and counts the configuration as changed.
  void NewListChanged();

  void RestoreColumnWidths();
  void SaveColumnWidths() const;

  CDiscountList& currentRules_;
  CDiscountList& newRules_;
  TfmItemConfig& editor_;
  TCompareDiscountForm& compare_;
  std::function<TTestForm&()> testForm_;
  bool activated_ = false;  // FormActivate ran for this showing

  int SelIndex = -1;
  CDiscountList* ActiveList = nullptr;
  bool Modified = false;

  QLabel* lbDisc;
  QLabel* lbDisc2;
  QTreeWidget* DscList;
  QTreeWidget* DscList2;
  QPushButton* LoadFromFileBtn;
  QPushButton* SaveToFileBtn;
  QPushButton* CompareBtn;
  QPushButton* AddBtn;
  QPushButton* EditBtn;
  QPushButton* DelBtn;
  QFrame* Bevel1;
  QPushButton* bu_test;
  QPushButton* SaveBtn;
  QPushButton* CancelBtn;
};

}  // namespace velnor::ui
