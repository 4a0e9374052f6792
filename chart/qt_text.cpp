// SPDX-License-Identifier: MIT
#include "chart/qt_text.h"

#include <QHash>

#include "velnor7/cp1251.h"

namespace velnor::ui {
namespace {

// Each character of CP1251 and its byte, taken from the runtime's own table
// so that both directions agree with the rest of the module.
const QHash<char32_t, char>& Cp1251Bytes() {
  static const QHash<char32_t, char> bytes = [] {
    QHash<char32_t, char> table;
    for (int b = 1; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const QString text = QString::fromStdString(Cp1251ToUtf8(std::string_view(&byte, 1)));
      const QList<uint> ucs4 = text.toUcs4();
      if (ucs4.size() == 1 && ucs4.front() != 0xFFFD) table.insert(ucs4.front(), byte);
    }
    return table;
  }();
  return bytes;
}

}  // namespace

QString FromModuleText(std::string_view cp1251) {
  return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

std::string ToModuleText(const QString& text) {
  const QHash<char32_t, char>& bytes = Cp1251Bytes();
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (const uint ch : text.toUcs4()) {
    if (ch == 0) {
      out += '\0';
      continue;
    }
    const auto found = bytes.constFind(ch);
    out += found != bytes.constEnd() ? *found : '?';
  }
  return out;
}

}  // namespace velnor::ui
