// "Herramientas de desarrollo": the developers' tools, reached in debug mode from the
// main window's "Utilidades" button.
//
// Layout in pixels of the client area, "MS Sans Serif" 10:
//
//   +------------------------------------------------+  442 x 266
//   | (30,25)  oBtnBackup     "&Copia de Seguridad"  |  flat buttons 150 x 25
//   | (30,60)  oBtnDelBak     "Borrar &ficheros .BAK"|
//   | (30,95)  oBtnDelDebuger "&Borrar debuger"      |
//   | (30,130) oBtnDbgDbf     "&Ver bases de datos"  |
//   | (30,210) oBevel1, a line 390 x 2               |
//   |                     (330,225) oBtnCancelar "&Salir" 90 x 25, bottom-right
//   +------------------------------------------------+
//
// Escape closes the window.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QToolButton;

class TQkDesarrollo : public QDialog {
  Q_OBJECT

 public:
  explicit TQkDesarrollo(QWidget* oParent = nullptr);

  QString cAplicacion;  // names the backup archive

  QToolButton* oBtnBackup = nullptr;
  QToolButton* oBtnDelBak = nullptr;
  QToolButton* oBtnDelDebuger = nullptr;
  QToolButton* oBtnDbgDbf = nullptr;
  QFrame* oBevel1 = nullptr;
  QToolButton* oBtnCancelar = nullptr;

  void BtnBackupClick();
  void BtnDelBakClick();
  void BtnDelDebugerClick();
  void BtnDbgDbfClick();
  void BtnCancelarClick();

  int exec() override;

 private:
  void CreateForm();
};

// Opens the tools window modally over the parent for the application's name.
void QKDESARROLLO(QWidget* oParent, const QString& cAplicacion);
