// Spanish for the dialogs Qt draws itself (printer, page setup, files) and for the
// few texts of its own it shows elsewhere (the edit fields' pop-up menu, the buttons
// of its message boxes).
//
// Qt's Spanish translation (Debian qt6-translations-l10n) is loaded first; the
// program's own, embedded in it, after: Qt asks the last one loaded first, so the
// program's file gives what Qt's lacks (the print dialog's "Double Sided Printing",
// its "Pages", the "Advanced" tab...) and mends the odd wrong word of it.
#pragma once

#include <QString>

// Installs both once per process; later calls do nothing. False when the program's
// own file could not be read (a broken build), which leaves Qt's alone.
bool CARGATRADUCCIONES();

// Where the program's own translation lives among its resources.
QString TRADUCCIONPROPIA();
