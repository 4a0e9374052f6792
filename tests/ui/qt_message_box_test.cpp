// SPDX-License-Identifier: MIT
// The module's message boxes shown as QMessageBox, and the one text
// conversion between the module's CP1251 and QString. This file is UTF-8.
#include "ui/qt_message_box.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "modal_watch.h"
#include "visible_texts.h"
#include "chart/qt_text.h"
#include "velnor7/cp1251.h"

namespace velnor::ui {
namespace {

using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;
using platform::MessageBoxRequest;
using velnor::ui::testing::ModalWatch;

// Turns a UTF-8 literal from this file into the module's CP1251, the form that MessageBoxRequest
// fields and FromModuleText take.
std::string M(const char* utf8) { return Utf8ToCp1251(utf8); }

// Holds what a watch's action read off the live QMessageBox before closing it. Fields that an
// action leaves alone keep these defaults, and no test checks them.
struct Shown {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  bool onTop = false;
  Qt::WindowModality modality = Qt::NonModal;
};

// Each case gives a request, the Qt buttons, default and icon the box must show, and the button to
// press. Show must then answer with that press.
TEST(QtMessageBoxerTest, ShowsTheRequestAndAnswersTheButtonPressed) {
  struct Case {
    MessageBoxRequest request;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton pressed;  // NoButton: Esc
    MbResult answer;
  };
  // A trailing number in a request picks the default button, counting from zero: 2 on YesNoCancel
  // is Cancel, 1 on OkCancel is Cancel. Without it, the first button is the default. Esc answers
  // Cancel where there is one, and Ok on a lone Ok.
  const Case cases[] = {
      {{M("Сохранить изменения?"), M("Бонусы и скидки"), MbButtons::YesNo, MbIcon::Warning},
       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Warning,
       QMessageBox::No, MbResult::No},
      {{"a", "b", MbButtons::YesNoCancel, MbIcon::Question, platform::kMbNone, 2},
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
       QMessageBox::Question, QMessageBox::Yes, MbResult::Yes},
      {{"a", "", MbButtons::OkCancel, MbIcon::Error, platform::kMbNone, 1},
       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Critical,
       QMessageBox::Ok, MbResult::Ok},
      {{"a", "", MbButtons::OkCancel, MbIcon::Information}, QMessageBox::Ok | QMessageBox::Cancel,
       QMessageBox::Ok, QMessageBox::Information, QMessageBox::NoButton, MbResult::Cancel},
      {{"a", "", MbButtons::Ok, MbIcon::None}, QMessageBox::Ok, QMessageBox::Ok,
       QMessageBox::NoIcon, QMessageBox::NoButton, MbResult::Ok},
  };
  QtMessageBoxer boxer;
  for (const Case& c : cases) {
    // Adds the text bytes and the buttons' enum number to the trace, so a failure names its case.
    SCOPED_TRACE(c.request.text + " " + std::to_string(static_cast<int>(c.request.buttons)));
    Shown shown;
    // The watch has to exist before Show. Show blocks in the box's loop, and only the watch's
    // timer can read and close the box from inside it.
    ModalWatch watch([&](QWidget& modal) {
      // Unchecked cast: the only new modal widget during Show is taken to be the box it opens.
      auto& box = static_cast<QMessageBox&>(modal);
      shown.text = box.text();
      shown.title = box.windowTitle();
      shown.icon = box.icon();
      shown.buttons = box.standardButtons();
      // defaultButton() gives the push button; standardButton maps it back to the enum, or to
      // NoButton when there is none.
      shown.defaultButton = box.standardButton(box.defaultButton());
      if (c.pressed == QMessageBox::NoButton) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else {
        QTest::mouseClick(box.button(c.pressed), Qt::LeftButton);
      }
    });
    EXPECT_EQ(boxer.Show(c.request), c.answer);
    // False means no modal came within the watch's bound. The Shown fields would then still be
    // defaults, so the case stops here.
    ASSERT_TRUE(watch.Seen());
    EXPECT_EQ(shown.text, FromModuleText(c.request.text));
    EXPECT_EQ(shown.title, FromModuleText(c.request.caption));
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_EQ(shown.defaultButton, c.defaultButton);
  }
}

// The test program's application has no translator, as a host's may have
// none: the buttons still read Russian.
TEST(QtMessageBoxerTest, EveryButtonReadsRussianWithoutATranslator) {
  using Captions = std::vector<std::pair<QMessageBox::StandardButton, const char*>>;
  const std::pair<MbButtons, Captions> cases[] = {
      {MbButtons::YesNo, {{QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}}},
      {MbButtons::YesNoCancel,
       {{QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}, {QMessageBox::Cancel, "Отмена"}}},
      {MbButtons::OkCancel, {{QMessageBox::Ok, "ОК"}, {QMessageBox::Cancel, "Отмена"}}},
      {MbButtons::Ok, {{QMessageBox::Ok, "ОК"}}},
  };
  // Precondition: no translator is installed, so Qt's own text comes back unchanged. The Russian
  // captions checked below must then come from the boxer itself.
  ASSERT_TRUE(QCoreApplication::translate("QPlatformTheme", "&Yes") == QLatin1String("&Yes"));
  for (const auto& [buttons, captions] : cases) {
    SCOPED_TRACE(static_cast<int>(buttons));
    std::vector<std::pair<QMessageBox::StandardButton, QString>> shown;
    QStringList english;
    ModalWatch watch([&](QWidget& modal) {
      auto& box = static_cast<QMessageBox&>(modal);
      for (const auto& [button, caption] : captions) {
        QAbstractButton* pressable = box.button(button);
        // A missing button records an empty caption, so the sizes still match and the mismatch
        // shows at its index. Mnemonic '&' markers are dropped before comparing.
        shown.emplace_back(button, pressable ? pressable->text().remove(QLatin1Char('&')) : "");
      }
      // Any English text left visible in the box is collected; the failure message joins it with "
      // | ".
      english = velnor::ui::testing::EnglishTexts(box);
      QTest::keyClick(&box, Qt::Key_Escape);
    });
    QtMessageBoxer().Show({M("Сохранить изменения?"), M("Бонусы и скидки"), buttons,
                           MbIcon::Warning});
    ASSERT_TRUE(watch.Seen());
    ASSERT_EQ(shown.size(), captions.size());
    for (size_t i = 0; i < captions.size(); ++i) {
      EXPECT_EQ(shown[i].second, QString::fromUtf8(captions[i].second));
    }
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1String(" | ")).toStdString();
  }
}

TEST(QtMessageBoxerTest, LinesAndFlagsBecomeQtForms) {
  MessageBoxRequest request{M("Версия не совместима\rРекомендуется обновить\r\n\rСейчас"), M("Конфликт версий!"),
                            MbButtons::Ok, MbIcon::None,
                            platform::kMbTaskModal | platform::kMbTopMost};
  Shown shown;
  ModalWatch watch([&](QWidget& modal) {
    auto& box = static_cast<QMessageBox&>(modal);
    shown.text = box.text();
    shown.onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    shown.modality = box.windowModality();
    // Clicks the button directly, with no mouse event, so the answer comes from the button alone.
    box.button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(QtMessageBoxer().Show(request), MbResult::Ok);
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(shown.text, QString::fromUtf8("Версия не совместима\nРекомендуется обновить\n\nСейчас"));
  EXPECT_TRUE(shown.onTop);
  EXPECT_EQ(shown.modality, Qt::ApplicationModal);
}

// A short message under a long caption: the box is wide enough for the
// caption in a bold title font and the frame's icon and buttons beside it
// (at least 100 pixels), whatever the message and the buttons.
TEST(QtMessageBoxerTest, TheBoxIsWideEnoughForItsWholeCaption) {
  const struct {
    const char* caption;
    const char* text;
    MbButtons buttons;
  } cases[] = {
      {"Бонусы и скидки", "Готово", MbButtons::Ok},
      {"Бонусы и скидки", "", MbButtons::YesNoCancel},
      {"Пересечение временных интервалов в правилах новой конфигурации", "a", MbButtons::Ok},
  };
  // The caption is measured in the platform's title font, made bold, as the widest it may be
  // drawn.
  QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  titleFont.setBold(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    const QString caption = QString::fromUtf8(c.caption);
    int width = 0;
    // Reads the width while the box is open, then closes it with Esc.
    ModalWatch watch([&](QWidget& modal) {
      width = modal.width();
      QTest::keyClick(&modal, Qt::Key_Escape);
    });
    QtMessageBoxer().Show({M(c.text), M(c.caption), c.buttons, MbIcon::Information});
    ASSERT_TRUE(watch.Seen());
    EXPECT_GE(width, QFontMetrics(titleFont).horizontalAdvance(caption) + 100);
  }
}

TEST(ScopedQtMessageBoxesTest, InstallsForItsLifetimeAndRestoresThePrevious) {
  platform::RecordingMessageBoxer recorder;
  {
    const ScopedQtMessageBoxes boxes;
    // SetMessageBoxer returns the previous boxer. Setting nullptr and putting it straight back
    // reads the current one without changing it.
    platform::MessageBoxer* installed = platform::SetMessageBoxer(nullptr);
    platform::SetMessageBoxer(installed);
    EXPECT_NE(dynamic_cast<QtMessageBoxer*>(installed), nullptr);
  }
  platform::MessageBoxer* restored = platform::SetMessageBoxer(nullptr);
  platform::SetMessageBoxer(restored);
  EXPECT_EQ(restored, &recorder);
}

TEST(QtTextTest, EveryCp1251CharacterRoundTrips) {
  // Starts at 1, leaving out byte 0. Each other byte must agree with Cp1251ToUtf8 when read, and
  // come back as the same single byte when written.
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;  // no character in CP1251
    const std::string byte(1, static_cast<char>(b));
    const QString text = FromModuleText(byte);
    EXPECT_EQ(text.toStdString(), Cp1251ToUtf8(byte)) << b;
    EXPECT_EQ(ToModuleText(text), byte) << b;
  }
  EXPECT_EQ(FromModuleText(M("ВСЕ")), QString::fromUtf8("ВСЕ"));
  EXPECT_EQ(ToModuleText(QString::fromUtf8("Бонусы и скидки")), M("Бонусы и скидки"));
}

TEST(QtTextTest, CharactersOutsideCp1251BecomeQuestionMarks) {
  // Each character with no CP1251 form becomes one '?'. The emoji, two code units in a QString,
  // also gives a single '?'. The euro sign has a CP1251 byte and keeps it.
  EXPECT_EQ(ToModuleText(QString::fromUtf8("a中b€😀")), "a?b\x88?");
  EXPECT_EQ(ToModuleText(QString()), "");
  // An embedded NUL passes through both ways, so the conversion goes by length, not by a
  // terminating zero.
  EXPECT_EQ(ToModuleText(QString::fromUtf8("x\0y", 3)), std::string("x\0y", 3));
}

}  // namespace
}  // namespace velnor::ui
