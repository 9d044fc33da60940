// "Estado de las bases de datos": every table this process has open, in every data
// source, with its position, flags, structure, index tags and current record.
//
// Layout in pixels of the client area under the menu bar ("&Salir"), "MS Sans Serif" 10:
//
//   +--------------------------------------------------------------------------+
//   | oReBar1 680 x 30: one button "Salir"                                      |
//   | (15,35) "Areas"   (150,35) "Estado" 309 x 136     (468,35) "Estructura"   |
//   |  130 x 346         Alias, Registro, Indice activo,   206 x 346            |
//   |  oArrayAreas       Bof(), Eof(), Deleted(), Found()   oEstructura:        |
//   |                   (150,180) oFolder1 309 x 201        name, type, width,  |
//   |                    "Indices": Drive, Area, Fichero    decimals            |
//   |                    índice, oIndices (Indice, Clave)                       |
//   |                    "Datos": oRegistro (Campo, Valor)                      |
//   +--------------------------------------------------------------------------+
//   680 x 396, no system menu; Escape, "&Salir" and the tool button close it.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QMenuBar;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace xb {
class Dataset;
}

class TDbgDbf : public QDialog {
  Q_OBJECT

 public:
  explicit TDbgDbf(QWidget* oParent = nullptr);

  QList<QPair<int, QString>> aDatAreas;  // {work area, alias} of each open table

  QMenuBar* oMenu = nullptr;
  QFrame* oReBar1 = nullptr;     // the tool band along the top
  QFrame* oRebarBand = nullptr;  // its one band, holding oToolBar
  QToolBar* oToolBar = nullptr;
  QGroupBox* oGrpAreas = nullptr;
  QTableWidget* oArrayAreas = nullptr;
  QGroupBox* oGrpEstado = nullptr;
  QLabel* oAlias = nullptr;
  QLabel* oBof = nullptr;
  QLabel* oEof = nullptr;
  QLabel* oIndice = nullptr;
  QLabel* oRecno = nullptr;
  QLabel* oDeleted = nullptr;
  QLabel* oFound = nullptr;
  QTabWidget* oFolder1 = nullptr;
  QLabel* oDrive = nullptr;
  QLabel* oNumArea = nullptr;
  QLabel* oFileInd = nullptr;
  QTableWidget* oIndices = nullptr;
  QTableWidget* oRegistro = nullptr;
  QGroupBox* oGrpEstructura = nullptr;
  QTableWidget* oEstructura = nullptr;

  // Fills aDatAreas and the list from work areas 1 to 255.
  void GetAllData();
  // Shows the table of the list's current row.
  void GetDataArea();
  void ArrayAreasChange();

  int exec() override;

 protected:
  void keyPressEvent(QKeyEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
  void FormKeyDown(QKeyEvent* oEvent);
  void Limpia();
};

// The table's tags, up to 15 across its index files: name and key expression.
void PS_GETINDICES(xb::Dataset* oDbf, QTableWidget* oIndices);
// The fields of the current record: name and value as text.
void PS_GETREGISTRO(xb::Dataset* oDbf, QTableWidget* oRegistro);
// The value of field nPos of the current record as the viewer shows it: characters as
// stored, dates "dd/mm/yy", numbers DEC0 in the field's width and decimals, ".T." or
// ".F.", "Memo" for memo fields and "?????" for any other type.
QString PS_VALORCAMPO(xb::Dataset* oDbf, int nPos);

// Opens the viewer modally; with no table open, says so and opens nothing.
void DBGDBF(QWidget* oParent);
