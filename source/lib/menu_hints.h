// The status bar shows the hint of the menu item under the mouse, enabled or not.
// Qt only reports the items it lets the user select, and disabled items cannot be
// selected, so the menus are watched here: a move of the mouse over an item shows its
// hint in the main window's status bar, over a separator or an empty spot shows
// nothing, and closing the menu, leaving the menu bar or closing its window clears it.
//
// The windows the main window opens (catalogue windows, viewers) have no status bar of
// their own: their menus' hints go to the main window's, as the user expects of a
// window that belongs to the program.
#pragma once

class QMainWindow;
class QMenu;
class QMenuBar;

// Watches the menu bar and every menu inside it.
void INSTALLMENUHINTS(QMainWindow* oMain, QMenuBar* oMenuBar);
// Watches one menu (and its submenus) of oMain.
void INSTALLMENUHINTS(QMainWindow* oMain, QMenu* oMenu);
// Watches the menu bar of a window without a status bar: the hints go to the status
// bar of the main window that owns the window (its parent, or its parent's owner...).
// Nothing happens when no owner has a status bar.
void INSTALLMENUHINTS(QMenuBar* oMenuBar);
