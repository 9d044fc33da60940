// The toolbar of the main window and the four menus its drop-down buttons open, as
// tables. Built once at start-up, after the menu bar.
#pragma once

#include <map>
#include <vector>

#include "shell/main_commands.h"

class QMenu;
class QToolBar;
class QWidget;
class TCommands;

// An item of a drop-down menu. These menus have no hints.
struct TDropDef {
  TDrop nDrop;
  const char* cCaption;
  const char* cImage;  // "" for none
  TCmd nCmd;
};

const std::vector<TDropDef>& DROPDEFS();
// The state menu always exists; the other three only in insemination mode.
bool DROPINSEMINA(TDrop nDrop);

// Builds one drop-down menu (owned by oParent) and registers its items.
QMenu* BUILDDROPMENU(TDrop nDrop, QWidget* oParent, TCommands* oCommands);

struct TToolDef {
  const char* cImage;  // nullptr: a separator
  const char* cHint;   // the button's tooltip
  TCmd nCmd;           // a plain button's command
  TDrop nDrop;         // a drop-down button's menu (kNinguno: a plain button)
  bool lInsemina;      // only in insemination mode
};

const std::vector<TToolDef>& TOOLDEFS();

// 24 x 24 images without text. The drop-down buttons open their menu at once; a
// button whose menu does not exist is left out.
void BUILDTOOLBAR(QToolBar* oToolBar, bool lInsemina, const std::map<TDrop, QMenu*>& aDrops,
                  TCommands* oCommands);
