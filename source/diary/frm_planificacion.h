// "Planificación semanal": the whole team's week at a glance, a window of its own
// owned by the main window (one at a time, as the catalogue windows).
//
//   +----------------------------------------------------------------------------+
//   | tool bar: Semana anterior, Semana siguiente, Ir a día, Hoy, Filtrar        |
//   |           realizado, Imprimir                                              |
//   | oSemana: "Semana del lunes 04/03/24 al sábado 09/03/24"                    |
//   | oRejilla:          | Lun 04/03   | Mar 05/03 | ... | Sáb 09/03 [| Dom]     |
//   |   01  Juan Pérez   | 08:30 AB... |           |     |                        |
//   |   ...              |             |           |     |                        |
//   |   Sin técnico      |             |           |     |                        |
//   +----------------------------------------------------------------------------+
//
// A row per technician (the catalogue's, the codes it lacks that the diary names, and
// "Sin técnico"), a column per working day, Sunday when an entry falls on it. A cell
// lists the technician's entries of the day in time order; when they do not fit, its
// last line counts the rest. Non-working holidays are shaded and named in the heading;
// an entry that needs a second look carries the day view's orange sign and says why
// in its tooltip. Done and cancelled entries hide while "Filtrar realizado" is on.
//
// Keys: Re Pág / Av Pág the previous / next week, Ctrl+D "Ir a día", Inicio today,
// arrows move between cells and entries, Enter (or a double click) edits the entry or,
// on an empty cell, adds one for that day and technician; Esc closes. Dragging an entry
// to another cell moves it there (day and technician) through the entry editor's
// checks and a locked write; with Ctrl held it is copied. Other seats' writes show by
// themselves, as in the day view.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "diary/plan_semana.h"

class QAction;
class QLabel;
class QToolBar;
class TFrmJornel;
class TLiveWatch;

// The board's grid: draws a TPlanSemana and tells what the user does on it.
class TPlanRejilla : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kAnchoTecnico = 170;
  static constexpr int kAltoCabecera = 34;
  static constexpr int kMaxLineas = 6;  // lines of a row at most; the rest is counted

  explicit TPlanRejilla(QWidget* oParent = nullptr);

  void SetSemana(const TPlanSemana* oSemana);

  // The cell and the entry under the cursor (nIndice -1: the cell itself).
  int nFila = 0, nDia = 0, nIndice = -1;
  void SetCursor(int nFila, int nDia, int nIndice);
  // The entry under the cursor; null when none.
  const TPlanCita* Actual() const;

  // What lies at a point of the viewport: the cell, and the entry (-1 none, -2 the
  // line that counts the hidden ones). False outside the cells.
  bool Posicion(const QPoint& oPunto, int* nFila, int* nDia, int* nIndice) const;
  // Where an entry of a cell is drawn (the viewport's coordinates); empty when hidden.
  QRect Rect(int nFila, int nDia, int nIndice = -1) const;
  // The lines the row draws, and the entries a cell shows before its count line.
  int Lineas(int nFila) const;
  int Visibles(int nFila, int nDia) const;
  // What a cell shows, line by line, as painted (tests read it).
  QStringList TextoCelda(int nFila, int nDia) const;

 signals:
  void Edita(uint32_t nRecno);
  void Nueva(int nFila, int nDia);
  void Suelta(uint32_t nRecno, int nFila, int nDia, bool lCopiar);

 protected:
  void paintEvent(QPaintEvent* oEvent) override;
  void resizeEvent(QResizeEvent* oEvent) override;
  void keyPressEvent(QKeyEvent* oEvent) override;
  void mousePressEvent(QMouseEvent* oEvent) override;
  void mouseMoveEvent(QMouseEvent* oEvent) override;
  void mouseReleaseEvent(QMouseEvent* oEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* oEvent) override;
  bool viewportEvent(QEvent* oEvent) override;

 private:
  int AltoLinea() const;
  int AltoFila(int nFila) const;
  int TopFila(int nFila) const;  // without the scroll
  int AnchoDia() const;
  int IzquierdaDia(int nDia) const;
  int Filas() const;
  int Dias() const;
  void AjustaScroll();
  void AseguraVisible();
  void Enter();

  const TPlanSemana* oSemana_ = nullptr;
  // A drag under way: the entry, where it started, and the cell under the pointer.
  uint32_t nArrastre_ = 0;
  QPoint oInicio_;
  bool lArrastrando_ = false;
  int nDestinoFila_ = -1, nDestinoDia_ = -1;
  bool lCopia_ = false;
};

class TFrmPlanificacion : public QWidget {
  Q_OBJECT

 public:
  // oJornel lends the entry editor its catalogues; its list follows the writes.
  TFrmPlanificacion(QWidget* oParent, TFrmJornel* oJornel, const QDate& dDia = {});
  ~TFrmPlanificacion() override;

  QToolBar* oToolBar = nullptr;
  QAction* oAnterior = nullptr;
  QAction* oSiguiente = nullptr;
  QAction* oIrADia = nullptr;
  QAction* oHoy = nullptr;
  QAction* oFiltro = nullptr;
  QAction* oImprimir = nullptr;
  QLabel* oSemana = nullptr;
  TPlanRejilla* oRejilla = nullptr;
  TPlanTablas oTablas;
  TLiveWatch* oLive = nullptr;

  const TPlanSemana& Semana() const { return oSemana_; }

  // --- Commands ---
  void SemanaAnterior();
  void SemanaSiguiente();
  void IrADia();
  void HoyClick();
  bool IrAFecha(const QDate& dFecha);
  // Hides the done and cancelled entries, or shows them again.
  void SetFiltro(bool lFiltro);
  void Imprime();
  // Reads the week again, keeping the cursor on its entry (or its cell).
  void Carga();

  // The editor on an entry / for a new one in the cell.
  void EditaCita(uint32_t nRecno);
  void NuevaCita(int nFila, int nDia);
  // Moves or copies the entry into the cell; false when nothing was written.
  bool MueveCita(uint32_t nRecno, int nFila, int nDia, bool lCopiar);

 protected:
  void keyPressEvent(QKeyEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();

  QPointer<TFrmJornel> oJornel_;
  QDate dDia_;
  bool lFiltro_ = true;
  TPlanSemana oSemana_;
};

// Brings the open board to the front, or opens one owned by oParent on the week of
// dDia (today when invalid). Returns the window opened, or nullptr.
TFrmPlanificacion* MNUPLANIFICACION(QWidget* oParent, TFrmJornel* oJornel, const QDate& dDia = {});

// The board's printout, lent by the shell (the reports live above the diary).
void SETIMPRIMEPLANIFICACION(std::function<void(const TPlanSemana&)> bImprime);
