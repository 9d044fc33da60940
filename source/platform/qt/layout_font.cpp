#include "qt/layout_font.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <cmath>

namespace xb::qt {

namespace {

const QString kHostSans = QStringLiteral("Liberation Sans");

// Layout names that stand for the host's sans-serif face.
const QStringList& SansNames() {
  static const QStringList names = {QStringLiteral("MS Sans Serif"),
                                    QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2"),
                                    QStringLiteral("Arial")};
  return names;
}

// The faces shipped in the folder "fonts" beside the program (the Windows installer
// puts Liberation there: Windows has none of it), added for this process before the
// first font is mapped. Without that folder the host's own fonts serve.
void LoadShippedFonts() {
  static bool done = false;
  if (done || qGuiApp == nullptr) return;
  done = true;
  const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
  for (const QString& file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
    QFontDatabase::addApplicationFont(dir.filePath(file));
  }
}

}  // namespace

QString LayoutFamily(const QString& name) {
  LoadShippedFonts();
  for (const QString& sans : SansNames()) {
    if (name.trimmed().compare(sans, Qt::CaseInsensitive) == 0) return kHostSans;
  }
  return name;
}

int LayoutPixelSize(int points) {
  // points × 96 / 72, rounded half up (MulDiv rounds the same way).
  return static_cast<int>(std::floor(points * 96.0 / 72.0 + 0.5));
}

QFont LayoutFont(const QString& name, int points) {
  QFont font(LayoutFamily(name));
  font.setPixelSize(LayoutPixelSize(points));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QFont PrintFont(const QString& name, double points) {
  QFont font(LayoutFamily(name));
  font.setPointSizeF(points);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

void InstallFontSubstitutions() {
  LoadShippedFonts();
  for (const QString& sans : SansNames()) {
    if (!QFont::substitutes(sans).contains(kHostSans)) QFont::insertSubstitution(sans, kHostSans);
  }
}

}  // namespace xb::qt
