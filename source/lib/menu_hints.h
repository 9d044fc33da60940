// The status bar shows the hint of the menu item under the mouse, enabled or not.
// Qt only reports the items it lets the user select, and disabled items cannot be
// selected, so the menus are watched here: a move of the mouse over an item shows its
// hint in the main window's status bar, over a separator or an empty spot shows
// nothing, and closing the menu clears it.
#pragma once

class QMainWindow;
class QMenu;
class QMenuBar;

// Watches the menu bar and every menu inside it.
void INSTALLMENUHINTS(QMainWindow* oMain, QMenuBar* oMenuBar);
// Watches one menu (and its submenus) of oMain.
void INSTALLMENUHINTS(QMainWindow* oMain, QMenu* oMenu);
