// A small diary around March 2024 for the day view's tests, in a temporary folder the
// test runs in (the page opens its tables relative to the working directory).
//
//   rec  date          time   code  job tech state  marks
//    1   Fri 01/03/24  09:00  AB    01  01   R      Protocolo
//    2   Sat 02/03/24  10:00  BG    02  02   -
//    3   Mon 04/03/24  08:30  10    03  01   C                  (10 is an event)
//    4   Mon 04/03/24  12:00  CR    01  02   T
//    5   Thu 07/03/24  09:00  AB    01  01   -      type C, number 1234, a note
//    6   Thu 07/03/24  11:00  --    02  01   R      type C without a farm
//    7   Fri 08/03/24  09:00  BG    01  01   -      (holiday, FESTIVO "S")
//    8   Mon 11/03/24  09:00  CR    02  02   -      Esponjas, Enviado, Confirmado
//    9   Tue 12/03/24  10:00  AB    03  ZZ   R      (named working day) unknown tech
//   10   Sun 17/03/24  09:00  ZZ    01  01   -      unknown code
//   11   Mon 18/03/24  09:00  BG    01  02   -
//
// Holidays: 08/03/24 "Fiesta local" (padded with blanks, FESTIVO "S"); 12/03/24 "Feria
// de ganado" (FESTIVO blank). Farms AB, BG, CR; event 10; jobs 01-03; technicians 01,
// 02. The notes store exists, empty.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/field_codec.h"
#include "temp_dir.h"

namespace xb {
class DataSource;
class Dataset;
}  // namespace xb

class QApplication;
class QStackedWidget;
class TFrmJornel;
class TQkMsg;

namespace dtest {

// Record numbers of the fixture's entries.
enum Entrada : uint32_t {
  kViernes1 = 1,
  kSabado2,
  kLunes4Evento,
  kLunes4Traspasada,
  kJueves7,
  kJueves7SinGranja,
  kFestivo8,
  kLunes11,
  kFeria12,
  kDomingo17,
  kLunes18,
  kEntradas = kLunes18
};

// Moves into a fresh folder holding the fixture for the object's life; `tables` false
// leaves the folder empty. Puts today at `hoy` and the insemination mode as asked, and
// restores both on the way out.
class Diario {
 public:
  explicit Diario(const QDate& hoy = QDate(2024, 3, 6), bool insemina = false, bool tables = true);
  ~Diario();
  const std::string& path() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

  // A day-view page in a container of its own, shown at the size given.
  struct Pagina {
    std::unique_ptr<QStackedWidget> pages;
    TFrmJornel* page = nullptr;
    TFrmJornel* operator->() const { return page; }
  };
  Pagina Abre(int width = 900, int height = 420) const;

 private:
  jtest::TempDir dir_;
  std::filesystem::path previous_;
  bool insemina_before_;
};

// Writes a table of the catalogue (by its alias) with its rows (QString, QByteArray,
// QDate or number per field, in field order) and builds its index file from the
// catalogue's tags.
using Fila = std::vector<QVariant>;
void Escribe(const std::string& alias, const std::vector<xb::FieldDef>& fields, const std::vector<Fila>& rows);

// A stored field of a record, read from the file as it is now (trailing blanks
// removed), and whether the record is deleted.
std::string Campo(const std::string& table, uint32_t recno, const std::string& field);
bool Borrado(const std::string& table, uint32_t recno);
uint32_t Registros(const std::string& table);

// The process of another seat (see seat.h): an application on the offscreen platform,
// working in the folder args[0], with a day view whose cursor is on entry args[1].
class Asiento {
 public:
  explicit Asiento(const std::vector<std::string>& args);
  ~Asiento();
  TFrmJornel* page = nullptr;

 private:
  int argc_ = 1;
  char name_[5] = "seat";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QStackedWidget> pages_;
};

// The diary as another seat holds it: a dataset of its own on the same files.
struct OtroPuesto {
  OtroPuesto();
  ~OtroPuesto();
  // Books an entry (job "01" unless told) and returns its record.
  uint32_t Alta(const QDate& dia, const char* hora, const char* evento, const char* tecnico,
                const char* estado = " ", int numero = 0, const char* trabajo = "01");
  void Cambia(uint32_t recno, const char* campo, const char* valor);
  void Borra(uint32_t recno);
  std::unique_ptr<xb::DataSource> src;
  std::unique_ptr<xb::Dataset> ds;
};

// Stores a note (bytes as the store keeps them) under note number `number` and points
// the entry to it, as the notes editor leaves them.
void DaNota(uint32_t recno, uint32_t number, const std::string& stored);

// The records the page's list holds now, in order, without moving it.
std::vector<uint32_t> Lista(TFrmJornel* page);
// The record under the cursor, 0 past the end.
uint32_t Actual(TFrmJornel* page);
// Puts the cursor on a record, as a move of the program would.
void Ve(TFrmJornel* page, uint32_t recno);

// Answers every message dialog by clicking the button with that caption (the first
// button when none has it), keeping what it saw.
class Respuestas {
 public:
  explicit Respuestas(const QString& button = QStringLiteral("&Aceptar"));
  ~Respuestas();
  Respuestas(const Respuestas&) = delete;
  Respuestas& operator=(const Respuestas&) = delete;
  const QStringList& texts() const { return texts_; }
  const QStringList& focused() const { return focused_; }

 private:
  QString button_;
  QStringList texts_, focused_;
};

}  // namespace dtest
