// The day view: the diary's entries in a grid, one page of the main window's page
// container. It owns the datasets of the diary and of the catalogues the entries name
// (farms, retired farms, technicians, jobs, events, holidays); the entry editor, the
// code lookups and the notes reach them through the page.
//
// Layout in pixels, "MS Sans Serif" 10 (492 x 266 when created, then the container's
// size):
//
//   +------------------------------------------------------------------+
//   | oPanel1, 25 high: (10,4) oHoy 270x17 bold   (290,5) oFiesta ---> |
//   | oBrowse: Fecha Hora N E [T] Evento Trabajo Número [P. E. D. C.]  |
//   |          Técnico          ([...] only in insemination mode)      |
//   +------------------------------------------------------------------+
//
// oHoy shows today's long date ("Lunes, 5 de Marzo de 2007") and goes to today when
// clicked; oFiesta shows the name of the holiday of the entry under the cursor and
// ends 20 pixels from the right edge.
//
// A table that cannot be opened (the farms and technicians exist only after the first
// import) leaves its dataset closed: the page still comes up, and the texts that would
// name a code from it show the bare code.
#pragma once

#include <QDate>
#include <QString>
#include <memory>
#include <string>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "lib/form_folder.h"

class QKeyEvent;
class QLabel;
class QMenu;
class QWidget;
class TBrowse;
class TBrowseColumn;
struct TBrowseCell;

class TFrmJornel : public TFormFolder {
  Q_OBJECT

 public:
  // Columns of oBrowse, in order.
  enum TColumna {
    kColFecha,
    kColHora,
    kColNotas,
    kColEstado,
    kColTipo,  // insemination mode only
    kColEvento,
    kColTrabajo,
    kColNumero,
    kColProtocolo,   // insemination mode only
    kColEsponjas,    // insemination mode only
    kColEnviado,     // insemination mode only
    kColConfirmado,  // insemination mode only
    kColTecnico,
    kColumnas
  };

  // Images of the grid, numbered from 1.
  enum TImagen {
    kImgNota = 1,
    kImgOk,
    kImgTraspasado,
    kImgCancelado,
    kImgB1,
    kImgB2,
    kImgB3,
    kImgConfirma
  };

  static constexpr const char* kFiltroRealizado = "Estado$' T'";

  TFrmJornel();
  ~TFrmJornel() override;

  // Opens the datasets, builds the header and the grid, then initialises the page
  // (today's date, the insemination columns, the cursor on today).
  void CreateForm() override;
  // The main window's only page: its commands need it, so Ctrl+F4 leaves it open.
  bool CanCloseByKey() const override { return false; }

  // Insemination mode as the page was built: its columns follow it.
  bool lInsemina = false;

  // --- Components ---
  QWidget* oPanel1 = nullptr;
  QLabel* oHoy = nullptr;
  QLabel* oFiesta = nullptr;
  TBrowse* oBrowse = nullptr;
  // The pop-up menu of the grid; the main window shows its hints in the status bar.
  QMenu* oPopup = nullptr;

  xb::DataSource oCdxDataSource1;
  std::unique_ptr<xb::Dataset> oDbfJornel;
  std::unique_ptr<xb::Dataset> oDbfTrabajo;
  std::unique_ptr<xb::Dataset> oDbfControlador;
  std::unique_ptr<xb::Dataset> oDbfGanaderia;
  std::unique_ptr<xb::Dataset> oDbfGanBaja;
  std::unique_ptr<xb::Dataset> oDbfEvento;
  std::unique_ptr<xb::Dataset> oDbfFiesta;

  TBrowseColumn* Columna(TColumna nColumna) const;

  // --- Commands ---
  // "Ir a otro día" over the main window, then to the first entry of that day.
  void IrADia();
  // To today's first entry.
  void HoyClick();
  // To the first entry of a day; "No existen entradas del día indicado" when the day
  // has none, and the cursor stays where it was. False then.
  bool IrAFecha(const QDate& dFecha);
  // Hides the entries that are done or cancelled, or shows them again.
  void SetFiltro();
  // "H" today, "S" this week, "P" next week, "T" everything: only the first letter
  // counts, in any case; any other letter does nothing. Weeks run Monday to Sunday.
  void MuestraParcial(const QString& cModo);
  // One field of the current entry, written under a record lock. Nothing happens on
  // an empty list.
  void SetSituacion(const QString& cCodigo);  // " ", "R", "C", "T"
  void SetEnvio(int nCual);                   // toggles 1 Protocolo, 2 Esponjas, 3 Enviado
  void SetTipoInsem(const QString& cCodigo);  // " " milk, "C" meat
  void SetConfirmado(const QString& cCodigo); // "C" confirmed, " " pending
  // Deletes the current entry after asking, with its note; only pending entries may go.
  void MnuBaja();
  // The notes editor on the current entry's note.
  void MnuNotas();
  // "&Regenerar indices": the index files of the page's seven tables, then the notes'.
  void Reindexar();

  // Insert, Enter, Delete and F12 (consumed); other keys keep the grid's behaviour.
  bool BrowseKeyDown(QKeyEvent* oEvent);

  // Fits Evento, Trabajo and Técnico to the grid's width, and oFiesta to the header.
  void AjustaColumnas();
  void AjustaColumnas(int nAncho);

  // The bounds of a partial view for a day; empty texts for "T" and unknown letters.
  struct TLimites {
    std::string cDesde, cHasta;
  };
  static TLimites LimitesParcial(const QString& cModo, const QDate& dHoy);
  // The bounds of the days from dDesde to dHasta (SetScope of oDbfJornel).
  static TLimites LimitesPeriodo(const QDate& dDesde, const QDate& dHasta);
  // "Lunes, 5 de Marzo de 2007".
  static QString FechaLarga(const QDate& dFecha);

  // True when the holiday table marks the day as non-working (FESTIVO "S").
  bool EsFestivo(int32_t nJdn);
  // The holiday's name for the day, trimmed; "" when the day is not in the table.
  QString NombreFiesta(int32_t nJdn);

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;
  void resizeEvent(QResizeEvent* oEvent) override;

 private:
  void AbreDatos();
  bool AbreTabla(xb::Dataset* oDbf);
  void CreaCabecera();
  void CreaBrowse();
  void CreaColumnas();
  void CreaPopup();
  void FormInitialize();

  // Column hooks (jornel_columns.cpp).
  void BrowseColumn1DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell);
  void BrowseDrawCellDef(xb::Dataset& oDbf, TBrowseCell& oCell);
  void BrowseColumn12DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell);

  // Adds, edits or copies an entry in the entry editor (JORNELEDIT).
  void JornelEdit(bool lEditar, bool lCopiar = false);
  void BrowseDblClick();
  void BrowseContextMenu(const QPoint& oGlobal, const QPoint& oViewport, int nRow);
  // Shows the holiday of the entry under the cursor (nothing past the end).
  void MuestraFiesta();

  bool HayEntrada() const;
  // Edit, one field, Update; the grid redraws the row.
  bool EscribeCampo(const char* cCampo, const std::string& cValor);
  // The grid follows a move the program made.
  void Sincroniza();

  TBrowseColumn* aColumnas[kColumnas] = {};
};
