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
// What other seats write shows by itself within a second or two (the grid watches the
// diary and the catalogues it names, see TBrowse::SetLive). The time cell of an entry
// that needs a second look carries a small orange sign, and the row's tooltip says
// why: a pending entry whose technician has another pending entry at the same day and
// time, a pending entry on a non-working holiday, a pending entry for a farm code
// that, on its day, only a retired farm held. They are found by seeks for the rows
// on the screen only. The summary of the period in view (pending, done and cancelled
// entries, and in insemination mode the total Número) is offered to the main
// window's status bar (ResumenCambiado).
//
// A table that cannot be opened (the farms and technicians exist only after the first
// import) leaves its dataset closed: the page still comes up, and the texts that would
// name a code from it show the bare code.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // Conflict marks in the time cells (off only to measure what they cost).
  bool lConflictos = true;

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
  // The diary again, in day order, for looking things up without moving the grid's
  // cursor: the other entries of an entry's day and time, the period's summary.
  std::unique_ptr<xb::Dataset> oDbfCruce;

  TBrowseColumn* Columna(TColumna nColumna) const;

  // --- Commands ---
  // "Ir a otro día" over the main window, then to the first entry of that day.
  void IrADia();
  // To today's first entry.
  void HoyClick();
  // To the first entry of a day; "No existen entradas del día indicado" when the day
  // has none, and the cursor stays where it was. False then.
  bool IrAFecha(const QDate& dFecha);
  // Puts the cursor on a diary record (an entry just brought back), clearing the
  // selection; a record the view's bounds or filter hide leaves the cursor as it was.
  void VeEntrada(uint32_t nRecno);
  // Hides the entries that are done or cancelled, or shows them again.
  void SetFiltro();
  // "H" today, "S" this week, "P" next week, "T" everything: only the first letter
  // counts, in any case; any other letter does nothing. Weeks run Monday to Sunday.
  void MuestraParcial(const QString& cModo);
  // One field of the current entry, written under a record lock. Nothing happens on
  // an empty list. With several entries selected in the grid, of every one of them
  // (each its own locked write); those that could not be written are named at the end
  // ("3 de 40 entradas no se han podido cambiar:"), the rest are done. A mark is set
  // on all of them when the entry under the cursor lacks it, else cleared on all.
  void SetSituacion(const QString& cCodigo);  // " ", "R", "C", "T"
  void SetEnvio(int nCual);                   // toggles 1 Protocolo, 2 Esponjas, 3 Enviado
  void SetTipoInsem(const QString& cCodigo);  // " " milk, "C" meat
  void SetConfirmado(const QString& cCodigo); // "C" confirmed, " " pending
  // Deletes the current entry after asking, with its note; only pending entries may go.
  // With several selected, asks once naming how many will go, and deletes the pending
  // ones among them.
  void MnuBaja();

  // --- Several entries (jornel_lote.cpp) ---
  // The entries the commands act on: the grid's selection in the list's order, or
  // the entry under the cursor alone.
  std::vector<uint32_t> Seleccion();
  // The commands act on a selection, not on the cursor's entry alone: more than one
  // entry selected, or one that is not the cursor's.
  bool HayVarias();
  // "dd/mm/yy HH:MM CODE  Name": an entry as the messages name it.
  QString NombreEntrada(xb::Dataset& oDbf);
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

  // Why the entry the dataset stands on needs a second look, one reason a line; ""
  // when it does not. Only pending entries are looked at.
  QString Conflictos(xb::Dataset& oDbf);

  // The period in view: the partial view's bounds or, without them, the day of the
  // entry under the cursor; counted as the list shows it (the done-work filter
  // applies). Numero adds up the entries with a farm or event that are pending or done.
  struct TResumen {
    QDate dDesde, dHasta;  // invalid: no period (empty list, past the end)
    int nPendientes = 0, nRealizadas = 0, nCanceladas = 0, nTraspasadas = 0;
    double nNumero = 0;
  };
  TResumen Resumen();
  static QString ResumenTexto(const TResumen& oResumen, bool lInsemina);
  // The status bar's text as last offered.
  const QString& cResumen() const { return cResumen_; }
  // Counts again when the period, the filter or the diary changed since the last
  // count (always with lForzar), and tells the main window when the text changed.
  void ActualizaResumen(bool lForzar = false);
  // Whether a record of the period last counted is not as it was then.
  bool ResumenCaducado();

  // True when the holiday table marks the day as non-working (FESTIVO "S").
  bool EsFestivo(int32_t nJdn);
  // The holiday's name for the day, trimmed; "" when the day is not in the table.
  QString NombreFiesta(int32_t nJdn);

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;
  void resizeEvent(QResizeEvent* oEvent) override;

 signals:
  void ResumenCambiado(const QString& cTexto);

 private:
  void AbreDatos();
  bool AbreTabla(xb::Dataset* oDbf);
  // The second handle of the diary; closed while the diary needs exclusive use.
  void AbreCruce();
  void CreaCabecera();
  void CreaBrowse();
  void CreaColumnas();
  void CreaPopup();
  void FormInitialize();

  // Column hooks (jornel_columns.cpp).
  void BrowseColumn1DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell);
  void BrowseColumn2DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell);
  void BrowseDrawCellDef(xb::Dataset& oDbf, TBrowseCell& oCell);
  void BrowseColumn12DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell);

  // Adds, edits or copies an entry in the entry editor (JORNELEDIT).
  void JornelEdit(bool lEditar, bool lCopiar = false);
  void BrowseDblClick();
  void BrowseContextMenu(const QPoint& oGlobal, const QPoint& oViewport, int nRow);
  // Shows the holiday of the entry under the cursor (nothing past the end).
  void MuestraFiesta();

  bool HayEntrada() const;
  // Runs bEscribe on each entry with the dataset standing on it (read just before),
  // with the lock failures gathered instead of told; true when it wrote. A refusal by
  // a rule sets *cRegla. Returns the entries not done, each named with its reason,
  // and leaves the cursor where it was (or on the nearest entry when it went).
  QStringList EnLote(const std::vector<uint32_t>& aRecnos, const std::function<bool(QString* cRegla)>& bEscribe);
  // The message naming what a change of nTotal entries could not do; nAvisadas
  // refusals by state were already told (the delete question) and are not repeated.
  void AvisaLote(QStringList aFallos, int nTotal, int nAvisadas = 0);
  void CampoEnLote(const char* cCampo, const std::string& cValor);
  void BajaEnLote();
  // Edit, one field, Update; the grid redraws the row.
  bool EscribeCampo(const char* cCampo, const std::string& cValor);
  // The grid follows a move the program made.
  void Sincroniza();

  TBrowseColumn* aColumnas[kColumnas] = {};

  // The last count: what it was of, and the records it read (hashed), so that a
  // change of state by another seat, which moves no index counter, is seen too.
  struct TClaveResumen {
    std::string cDesde, cHasta, cFiltro;
    uint64_t nSello = 0;
    bool operator==(const TClaveResumen&) const = default;
  };
  TClaveResumen oClaveResumen_;
  std::vector<std::pair<uint32_t, uint64_t>> aLeidosResumen_;
  bool lResumenCompleto_ = false;  // aLeidosResumen_ holds every record of the period
  QString cResumen_;
};
