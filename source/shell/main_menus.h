// The menu bar of the main window as one table, built once at start-up: the
// insemination rows exist only in insemination mode, since the mode cannot change
// while the program runs.
#pragma once

#include <vector>

#include "shell/main_commands.h"

class QMenuBar;
class TCommands;

struct TMenuDef {
  // The menu the row goes into, by the captions of the menus on the way without their
  // "&": "" is the menu bar, "Editar" the "&Editar" menu, "Editar/Estado" its submenu.
  const char* cPath;
  const char* cCaption;  // nullptr: a separator
  const char* cHint;     // shown in the status bar while the mouse is on the item
  const char* cImage;    // image name ("" for none)
  // kNinguno makes the row a menu of its own, which the following rows fill by naming
  // it in their path.
  TCmd nCmd;
  bool lInsemina;        // only in insemination mode
};

const std::vector<TMenuDef>& MENUDEFS();

// Fills the menu bar from the table and registers every command item.
void BUILDMENUBAR(QMenuBar* oMenuBar, bool lInsemina, TCommands* oCommands);
