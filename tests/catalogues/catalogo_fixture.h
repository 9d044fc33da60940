// The catalogue windows' data folder, in a temporary folder the test runs in (the
// windows open their tables relative to the working directory).
//
//   Ganaderi.dat (the association's layout: a number, a date and a logical among the
//   texts, no NUCLEO field), in code order:
//     "  "  Sin sigla                                    (blank code: passed over)
//     "A "  Ana Lucía Núñez     ALTA blank  CONTROLADO 99 (no such technician)
//     AB    Juan Pérez Gómez    ALTA 15/01/20  CONTROLADO 01  NUMEXPLOT 123
//     CR    Cristina Rodríguez  ALTA 01/02/21  CONTROLADO 02
//   GanBaja.dat (with BAJA and NUCLEO): PA twice (Pedro Antón Gallego 01/03/01 to
//     31/12/05, then Viuda de Ruiz from 01/01/06, BAJA blank), PB Pablo Ibáñez
//   Controla.dat: 01 Luis Pérez Sanz, 02 Ana Gómez Ruiz, 04 (deleted) Baja Antigua
//   Trabajo.dat: 01 Inseminación, 02 Ecografía, 03 Control lechero
//   Evento.dat: 10 Reunión técnica, 11 Feria de ganado
//   Fiestas.dat: 01/01/24 Año Nuevo (S), 12/10/24 Fiesta Nacional (S),
//     15/05/24 San Isidro (blank)
//
// The tables the system owns are written with their real layout and index tags.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gestures.h"
#include "temp_dir.h"

class QLineEdit;
class QWidget;

namespace ctest {

class Datos {
 public:
  // `tables` false leaves the folder empty.
  explicit Datos(bool tables = true);
  ~Datos();
  const std::string& path() const { return dir_.path(); }

 private:
  jtest::TempDir dir_;
  std::filesystem::path previous_;
};

// Writes a table and its index file: fields (name, type, width, decimals); values as
// texts (dates as YYYYMMDD, "" blank); the rows whose number is in `deleted` are
// marked deleted. The index holds the catalogue's tags of `alias`.
struct Campo {
  const char* name;
  char type;
  int width;
  int decimals = 0;
};
void EscribeTabla(const std::string& alias, const std::vector<Campo>& fields,
                  const std::vector<QStringList>& rows, const std::vector<uint32_t>& deleted = {});
// An owned table (TRABAJO, EVENTO, FIESTA) with its own layout, emptied.
void TablaVacia(const std::string& alias);

// What the table holds now: a field of a record as the user reads it (trailing
// blanks removed, dates as YYYYMMDD), whether the record is deleted, how many
// records there are.
QString Valor(const std::string& alias, uint32_t recno, const std::string& field);
bool Borrado(const std::string& alias, uint32_t recno);
uint32_t Registros(const std::string& alias);
// Another user changes a field of a record (through a dataset of its own).
void EscribeAjeno(const std::string& alias, uint32_t recno, const std::string& field,
                  const QString& text);

// Answers every message dialog by clicking the button with that caption (the first
// button when none has it), keeping the texts.
class Mensajes {
 public:
  explicit Mensajes(const QString& button = QStringLiteral("&Aceptar"));
  ~Mensajes();
  Mensajes(const Mensajes&) = delete;
  Mensajes& operator=(const Mensajes&) = delete;
  const QStringList& texts() const { return texts_; }
  void clear() { texts_.clear(); }

 private:
  QString button_;
  QStringList texts_;
};

// The user's gestures (gestures.h), and a key to the control with the focus.
using jtest::Activa;
using jtest::EnDialogo;
using jtest::Escribe;
using jtest::Pulsa;
// Clicks into the field and pastes over its text (test keys cannot type accents).
void Pega(QLineEdit* oCampo, const QString& cTexto);
// Waits until a window that deletes itself on closing is gone.
void Cerrada(QWidget* oWindow);
void Tecla(QWidget* oWindow, int nKey, Qt::KeyboardModifiers nMods = Qt::NoModifier);

}  // namespace ctest
