// SPDX-License-Identifier: MIT
#include "chart/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <initializer_list>

namespace velnor::ui {
namespace {

// The first installed face of the candidates; the last one otherwise (Qt then
// picks its own match).
QString InstalledFamily(std::initializer_list<const char*> candidates) {
  QString family;
  for (const char* candidate : candidates) {
    family = QString::fromLatin1(candidate);
    if (QFontDatabase::hasFamily(family)) break;
  }
  return family;
}

QString FaceFor(const QString& family) {
  if (QFontDatabase::hasFamily(family)) return family;
  // Liberation faces are metric-compatible with the Windows faces (Arial,
  // Courier New), so the forms' texts keep their widths.
  if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0) {
    return InstalledFamily({"Liberation Mono", "DejaVu Sans Mono"});
  }
  if (family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0) {
    return InstalledFamily({"Liberation Sans", "DejaVu Sans"});
  }
  return family;
}

}  // namespace

QFont DialogFont(const char* family, int pixelSize, bool bold) {
  QFont font(FaceFor(QString::fromLatin1(family)));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont FormFont() { return DialogFont("Tahoma", 11, false); }

}  // namespace velnor::ui
