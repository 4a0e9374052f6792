// SPDX-License-Identifier: MIT
// The module's file dialogs in Russian whatever translators the application
// has: a host's QApplication may have none, and the module leaves the host's
// translators alone.
#pragma once

class QFileDialog;

namespace velnor::ui {

// Makes `dialog` Qt's own widget dialog (a platform's native dialog speaks
// the desktop's language, out of the module's reach) and sets Russian texts
// on everything it shows: window title, labels, the accept and reject
// buttons, the tool buttons' tips, the file list's column headings, its
// sizes and dates ("12 КБ", "13.12.2026 16:40", whatever the locale) and its
// context menu; the columns as wide as their texts, the dialog large enough
// to show them. Call after setting the accept mode, before exec().
void SetRussianTexts(QFileDialog& dialog);

}  // namespace velnor::ui
