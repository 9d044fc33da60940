// The colours of the day view's grid (red, green, blue). Everything else takes the
// grid's normal and current-row colours.
#pragma once

#include <QColor>

// Text of a pending entry: (0, 0, 255), or (160, 222, 255) on the current row.
QColor COLORPENDIENTE(bool lActual);
// Date of a Saturday, Sunday or non-working holiday: (255, 0, 0) ...
QColor COLORFESTIVO();
// ... and, on the current row, its background instead: (255, 64, 0).
QColor FONDOFESTIVOACTUAL();
// "T" cell of a meat flock: (255, 0, 0) on any row.
QColor COLORCARNE();
// The sign in the time cell of an entry that needs a second look: (255, 128, 0).
QColor COLORCONFLICTO();
