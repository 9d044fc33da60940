// The main window: menu bar, toolbar, the page container holding the day view, the
// developers' bar of debug mode and the status bar, which shows the hint of the menu
// item under the mouse and, when there is none, the day view's summary of the period
// in view.
//
// Layout in pixels (client area; "MS Sans Serif" 8):
//
//   +------------------------------------------------------------+  caption "Jornel"
//   | menu bar                                                   |  ("Jornel
//   | toolbar: 24 x 24 images, no text, not movable              |  inseminación" in
//   | oPages: the day-view page, filling what is left            |  insemination mode);
//   |                                                            |  maximised unless in
//   | oPanelPrg, 30 high, debug mode only:                       |  debug mode; never
//   |   (25,0) "&Actual" 80x25  (120,0) "Utilidades" 90x25       |  smaller than
//   |   (350,0) "&Salir" 80x25                                   |  570 x 250.
//   | status bar                                                 |
//   +------------------------------------------------------------+
//
// Commands are wired by id (SetCommand); until a command has its function, every
// control that carries it stays visible and disabled.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>

#include "shell/main_commands.h"

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class TBrowse;
class TCommands;
class TFormFolder;
class TFrmJornel;

class TFrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window (CreateForm) and initialises it (FormInitialize): global
  // settings, configuration, menus, toolbar and the day-view page. The caller shows it.
  explicit TFrmMain(QWidget* oParent = nullptr);
  ~TFrmMain() override;

  QToolBar* oToolBar = nullptr;
  TFormFolder* oFrmJornel = nullptr;  // the day-view page
  TBrowse* oBrowse = nullptr;         // its grid
  QStatusBar* oStatusBar = nullptr;
  // The day view's summary; the status bar hides it while a hint shows.
  QLabel* oResumen = nullptr;
  QFrame* oPanelPrg = nullptr;
  QPushButton* oBtnActual = nullptr;
  QPushButton* oBtnUtilidades = nullptr;
  QPushButton* oBtnSalir = nullptr;
  QStackedWidget* oPages = nullptr;
  // The day view's key handler (BrowseKeyDown) for the keys that reach the window:
  // Insert, Enter, Delete and F12. Set with the day view; true when it took the key.
  std::function<bool(QKeyEvent*)> bBrowseKeyDown;
  // The drop-down menus of the toolbar; absent when the mode leaves them out.
  std::map<TDrop, QMenu*> aDrops;

  bool lInsemina = false;
  bool lDebug = false;

  TCommands* Commands() const { return oCommands; }
  // Gives a command its function and enables its menu items and buttons.
  void SetCommand(TCmd nCmd, std::function<void()> bRun);

  // Quits, after asking outside debug mode.
  void MnuSalir();
  void BtnActualClick();
  void BtnSalirClick();
  void UtilidadesClick();
  void FormSize();
  void FormKeyDown(QKeyEvent* oEvent);

 signals:
  // The window has closed for good: the program ends.
  void Cerrado();

 protected:
  void keyPressEvent(QKeyEvent* oEvent) override;
  void closeEvent(QCloseEvent* oEvent) override;
  void resizeEvent(QResizeEvent* oEvent) override;
  QMenu* createPopupMenu() override;

 private:
  void CreateForm();
  void FormInitialize();
  // The day-view page of the page container.
  TFormFolder* CreaJornel();
  // After the import: a new day view with freshly opened tables takes the old one's
  // place, which goes.
  void NuevoJornel();
  // The commands the day view provides act on the page of the moment.
  void WireJornel();
  // "V&arios": the catalogue windows (the technicians also from "&Actual").
  void WireCatalogos();
  TFrmJornel* Jornel() const;
  bool ConfirmaSalir();

  TCommands* oCommands = nullptr;
  bool lSaliendo = false;
};
