// The common look of the forms: values in blue, a cream background in the edit field
// that has the focus, a tint on every other row of the grids, and the way an edit
// form takes the place of its list form on the screen.
//
// Data labels: a QLabel is a data label (it shows a value, not a caption) when its
// dynamic property "dataLabel" is true (labels bound to a field) or when its dynamic
// property "tag" is a text that contains "C" (plain labels the form tags as values):
//   oLabel->setProperty("tag", "C");
#pragma once

#include <QColor>

class QFrame;
class QLabel;
class QMenuBar;
class QString;
class QToolBar;
class QVBoxLayout;
class QWidget;

// Text colour of data labels: (0, 0, 255).
QColor COLORDATO();
// Background of an edit field while it has the focus: (255, 239, 206).
QColor EDITACTIVO();
// Background of every other row of a grid (216, 228, 248): the colour the reference
// desktop gives to the system colour the forms name for it (inactive caption text).
QColor FILAALTERNA();

bool ISDATALABEL(const QLabel* oLabel);

// The form keeps its own icon (the application's), not its owner's; every grid
// directly on the form (or on a main window's central widget) tints every other row.
void ASPECTOFORM(QWidget* oForm);
// A window with a menu bar over its client area: the title, the forms' font, and a
// layout without margins or spacing, whose menu bar is returned; the client widgets go
// into *oLayout.
QMenuBar* VENTANAMENU(QWidget* oForm, const QString& cTitulo, QVBoxLayout** oLayout);
// Every data label directly in the container shows its text in COLORDATO.
void ASPECTODATOS(QWidget* oContainer);
// Every edit field of the container, also inside group boxes, frames and pages, takes
// the EDITACTIVO background while it has the focus and selects its whole text when it
// gets it. Multi-line text boxes and grids are left alone. Calling it again is harmless.
void SETMODOEDIT(QWidget* oContainer);

// nMode 0: the edit form moves to its owner's top-left position, shows itself and
// hides the owner (which stays an open form, see open_forms.h). Any other mode: the
// owner moves to the edit form's position and shows again. The owner is the edit
// form's parent widget.
void SETFORMEDIT(QWidget* oEdit, int nMode = 0);
// Centres the form, at its present size, on the screen of its owner's window (or on
// the primary screen when it has none).
void CENTRAFORM(QWidget* oForm);

// The tool band along the top of a dialog's client area: a raised frame nAncho x 30
// holding one band, which holds the tool bar with icons of nIcono pixels.
struct TReBar {
  QFrame* oReBar1;
  QFrame* oRebarBand;
  QToolBar* oToolBar;
};
TReBar NEWREBAR(QWidget* oClient, int nAncho, int nIcono);
