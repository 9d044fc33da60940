// What the two reports of the diary share: their tables, the checks of their fields
// (the dialogs and jornel-report give the same messages), and the running of one
// report on the column printer with the orientation set back in every case.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "dataset/data_source.h"
#include "dataset/dataset.h"

class QLineEdit;
class TQkPrn;
struct TDbtHandle;

inline const QString kSinDatos = QStringLiteral("No existen datos con las condiciones indicadas");

// The six tables a report reads, opened shared with their index files for the life of
// the object: the diary in date order, the jobs, technicians, farms, retired farms and
// events by their codes. A catalogue that cannot be opened stays closed (its codes
// print bare); only the diary is needed.
class TInfTablas {
 public:
  TInfTablas();
  ~TInfTablas();
  TInfTablas(const TInfTablas&) = delete;
  TInfTablas& operator=(const TInfTablas&) = delete;

  // False when the diary could not be opened; cError says why.
  bool Abre();
  QString cError;

  xb::DataSource oDataSource;
  xb::Dataset oDbfJornel{&oDataSource};
  xb::Dataset oDbfTrabajo{&oDataSource};
  xb::Dataset oDbfControlador{&oDataSource};
  xb::Dataset oDbfGanaderia{&oDataSource};
  xb::Dataset oDbfGanBaja{&oDataSource};
  xb::Dataset oDbfEvento{&oDataSource};

  // --- The current entry as printed ---
  QString Evento();   // EVENTOTXT
  QString Trabajo();  // the code, two blanks and the job's name
  QString Tecnico();  // the technician's name
  QString Numero();   // NTRIM0
  // The entry's note, lines ending in CR LF; "" without one.
  QString Notas();
  bool TieneNotas();
  std::string Campo(const char* cCampo);  // trailing blanks removed

  // Where the entry's farm is, from the farm catalogue: the farm (or retired farm) that
  // held the code on the entry's day; an event gives only its name. Fields the
  // association's file lacks read empty.
  struct TFicha {
    QString cCodigo, cNombre, cDireccion, cPoblacion, cTelefono;
    bool lGanaderia = false;
  };
  TFicha Ficha();

  // The technician's pending entries from dDesde to dHasta, in date and time order,
  // with the diary standing on each when bCada runs; entries with neither a farm nor a
  // job (blank ones) are left out. The diary is back in date order afterwards.
  int PendientesTecnico(const QString& cTecnico, const QDate& dDesde, const QDate& dHasta,
                        const std::function<void()>& bCada);

  // Positions the diary on the first entry of the day (or after it).
  void VeAlDia(const QDate& dDia);
  int32_t Fecha();  // of the current entry, as a day number

 private:
  std::unique_ptr<TDbtHandle> oNotas_;
  bool lNotasAbiertas_ = false;
};

// --- Field checks: "" when the field is right, otherwise the message ---

// The date typed (rewritten as dd/mm/yy): "Fecha incorrecta", or "Ha de indicar la
// fecha de anotación" when empty.
QString COMPRUEBAFECHA(QString* cTexto);
// The same on a dialog's date field: its text rewritten, the message shown; false then.
bool FECHACAMPO(QLineEdit* oCampo);
// A farm or event code: the name that goes with it in *cNombre (the farm's owner, the
// retired farm's, the event's); "Código de evento inexistente" when no table has it.
// An empty code passes with an empty name.
QString COMPRUEBAEVENTO(TInfTablas& oTablas, const QString& cCodigo, QString* cNombre);
// Job and technician codes: one character gets a leading "0" (written back); then
// "Código de trabajo inexistente" / "Código de técnico inexistente".
QString COMPRUEBATRABAJO(TInfTablas& oTablas, QString* cCodigo, QString* cNombre);
QString COMPRUEBATECNICO(TInfTablas& oTablas, QString* cCodigo, QString* cNombre);

// --- Running a report ---

enum class TInfResultado { kImpreso, kSinDatos, kCancelado, kError };

struct TInfSalida {
  TInfResultado nResultado = TInfResultado::kError;
  QString cMensaje;  // kSinDatos and kError: what was (or would have been) shown
  int nPaginas = 0;
};

// Where the documents of the reports go. By default each report opens a column printer
// on the printer's sheet, with the progress window and the preview; jornel-report and
// the tests make their own (a PDF file, a recording canvas) and see the engine once
// the report ends.
struct TInfDestino {
  std::function<std::unique_ptr<TQkPrn>()> bCrea;  // made once the orientation is set
  std::function<void(TQkPrn&)> bFin;
};
// {} gives the default back.
void SETINFDESTINO(TInfDestino oDestino);

// Runs one report: sets the printer to landscape when asked, makes the engine with the
// print defaults, runs the body inside the block that absorbs CancelPrint, and sets the
// printer back to portrait afterwards in every case (cancelled, empty, failed). The
// body prints and returns what ClosePrint returned.
TInfSalida INFEJECUTA(bool lApaisado, const std::function<bool(TQkPrn&)>& bCuerpo);
