// The fonts the layouts name, mapped to fonts this host has.
//
// Forms are laid out in pixels for "MS Sans Serif" at 96 dpi, and reports print in
// "Arial". Both map to Liberation Sans, which has Arial's metrics; the forms' bitmap
// font has no exact match, and Liberation Sans at the same pixel height keeps texts
// within the widths the layouts give them. Other names are left to Qt.
#pragma once

#include <QFont>
#include <QString>

namespace xb::qt {

// The family a layout font name stands for on this host ("MS Sans Serif" and
// "Arial", in any case, give "Liberation Sans").
QString LayoutFamily(const QString& name);

// Character height in pixels of a font of `points` on a 96-dpi screen, rounded as the
// system rounds it: 8 points are 11 pixels, 10 points 13, 12 points 16.
int LayoutPixelSize(int points);

// Font for a form laid out in pixels: the mapped family with the pixel size above,
// so that a layout keeps its proportions whatever the screen's dpi.
QFont LayoutFont(const QString& name, int points);

// Font for printing: the mapped family in points (the printer resolves them).
QFont PrintFont(const QString& name, double points);

// Registers the mappings with QFont::insertSubstitution, so that a font created from
// a layout name anywhere (style sheets, rich text) finds the same family. Call once
// after the QApplication exists; calling again is harmless.
void InstallFontSubstitutions();

}  // namespace xb::qt
