// Table maintenance at start-up:
//
//   MAKEFILES()         with "/A": creates the tables whose layout the program owns
//                       and brings older copies up to it, keeping their data;
//   MAKEINDICES(lAll)   at every start: builds the missing index files silently, or
//                       with "/I" every index file with the progress window shown.
//
// Both run before any other window exists, open each table for exclusive use, stop
// at the first table that cannot be opened (after telling the user) and create the
// notes store when it is missing. Tables and index files are named relative to the
// working directory, which is the data directory.
#pragma once

class QWidget;

void MAKEFILES();
void MAKEINDICES(bool lAll);

// Closing every other window before maintenance is the shell's business: it installs
// its CERRARALLFORM here. Without one, nothing is closed (at start-up there is
// nothing to close).
using TCerrarAllForm = void (*)(QWidget* oKeep);
void SETCERRARALLFORM(TCerrarAllForm bCerrar);
