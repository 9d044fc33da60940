// The diary's change history: who changed what in which entry, and the deleted
// entries that can still be brought back.
//
// Where it lives: "Historia.dat" with its index "Historia.ind" in the data folder (made
// by "/A" like the other tables, and by the first write that finds it missing). It is
// only ever appended to, in the order the lines are written, which is time order; the
// one tag, "Entrada" = Str(Entrada,8)+Str(Vida,10), finds one entry's lines. A span of
// days is found by halving on record numbers instead of a second tag.
//
//   field    type  what
//   FECHA    D 8   day of the change (the writing seat's clock)
//   HORA     C 6   its time, HHMMSS
//   USUARIO  C 20  the seat's user name (the network's on Windows, else the login name)
//   ENTRADA  N 8   the diary record number
//   VIDA     N 10  which life of that record: the record number, in this table, of the
//                  line that began it (an addition or a recovery); 0 for the life an
//                  entry had before the history began. A record that a deletion freed
//                  and an addition took again starts a new life, so two entries that
//                  shared a record number never mix.
//   CLASE    C 1   A added, C changed, B deleted ("baja"), R recovered
//   CAMPO    C 10  the diary field (C lines); blank otherwise
//   ANTES    C 36  C: the field's old value; B: the whole entry as it was
//   DESPUES  C 36  C: the field's new value; A and R: the whole entry as written
//   ENLACE   N 10  B: the R line that brought the entry back, 0 while nobody has;
//                  once past the recoverable period (HISTPURGA) -1, its note freed, or
//                  minus the R line when it was brought back; R: the B line it came from
//
// Values are the diary's bytes as stored (FECHA as YYYYMMDD, NUMERO right-aligned),
// except NOTAS, which is the note's number in 8 hexadecimal digits (blanks for none) so
// that the table holds text only. A whole entry is its 13 fields in the diary's order,
// each at that width: 36 characters. Texts are Windows-1252.
//
// Who writes it: every write of a diary dataset (Dataset::Update and Delete) once
// HISTINSTALA has run in the process: the hook sits in the dataset itself, so the entry
// editor, the state, mark and insemination commands (one entry or many), notes, the
// blank-entries tool, repeated visits, the planning board and the recovery below all
// leave their lines without doing anything for it.
//
// A killed seat: the lines of a write are appended, under the entry's record lock,
// before the entry's own bytes are written. A seat killed in between leaves a line
// whose change did not happen, never a change without its line. Such a line is told
// when read: within one life the lines of a field form a chain (each line's old value
// is what the field held when the next line was written, so it equals the previous
// line's new value, and the last line's new value is what the entry holds now). A line
// that breaks its chain did not happen and comes back with lConfirmada false ("sin
// confirmar"); a deletion did not happen when nothing followed it and the record still
// holds what it deleted. Changes made by other programs that share the folder leave no
// line, so a Jornel line their change follows may show as not done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xb {
class Dataset;
}

enum class THistClase : char {
  kAlta = 'A',
  kCambio = 'C',
  kBaja = 'B',
  kRecupera = 'R',
};

// One line of the history, decoded.
struct THistLinea {
  uint32_t nLinea = 0;    // its record number in "Historia.dat"
  int32_t nFecha = 0;     // the day, as a julian day number (xb::JdnFromYmd)
  std::string cHora;      // "HHMMSS"
  std::string cUsuario;   // Windows-1252, blanks trimmed
  uint32_t nEntrada = 0;  // diary record number
  uint32_t nVida = 0;     // life stamp (see above)
  THistClase nClase = THistClase::kCambio;
  std::string cCampo;     // diary field name, upper case ("ESTADO"); empty but for kCambio
  // kCambio: the field's bytes as the diary stores them (NOTAS: its 4-byte key), so
  // that the day view's own conversions show them. kAlta, kRecupera: cDespues is the
  // whole diary record (33 bytes, deletion flag first) and cAntes is empty. kBaja:
  // cAntes is the whole record as it was and cDespues is empty.
  std::string cAntes, cDespues;
  bool lConfirmada = true;  // false: the write it announces did not happen
  int64_t nEnlace = 0;      // ENLACE as stored
};

// A deleted entry, for the list of deleted entries.
struct THistBorrada {
  THistLinea oBaja;          // the deletion's line: who, when, the entry's values (cAntes)
  bool lRecuperada = false;  // brought back already (nNueva names the new entry)
  uint32_t nNueva = 0;       // the diary record the recovery wrote
  bool lRecuperable = false; // "&Recuperar" may bring it back now
};

// --- Set-up, once per process, before any diary table opens ---

// The name the lines carry for this seat (Windows-1252; cut to 20 characters). The
// program passes WNETGETUSER(); without a call the login name of the process is used.
void HISTUSUARIO(const std::string& cUsuario);
std::string HISTUSUARIO();

// From now on every dataset of this process that opens "Jornel.dat" (any folder, any
// case) writes the history beside it, in the same folder. Calling it again changes
// nothing.
void HISTINSTALA();

// Whether this process writes the history (HISTINSTALA has run).
bool HISTINSTALADA();
// Undoes HISTINSTALA (datasets already open keep writing it).
void HISTDESINSTALA();
// Gives one open diary dataset the history, whether or not HISTINSTALA has run.
void HISTATIENDE(xb::Dataset* oDbfJornel);
// Closes the histories this process keeps open (one per data folder), so that a
// folder can be removed or its history rebuilt; the next use opens them again.
void HISTCIERRA();

// --- Reading ---

// The lines of the current life of diary entry nEntrada (its record number) in the
// data folder (empty: the working directory), newest first. Empty when the entry has
// no line (older than the history and untouched since) or the history cannot be read;
// cError (when given) then says why in Spanish, or stays empty when there was simply
// nothing.
std::vector<THistLinea> HISTENTRADA(uint32_t nEntrada, const std::string& cCarpeta = "",
                                    std::string* cError = nullptr);

// Every line written from day nDesde to day nHasta (julian day numbers, both
// included), oldest first; only entry nEntrada's when it is not 0 (all its lives).
std::vector<THistLinea> HISTLINEAS(int32_t nDesde, int32_t nHasta, uint32_t nEntrada = 0,
                                   const std::string& cCarpeta = "",
                                   std::string* cError = nullptr);

// The entries deleted from day nDesde to day nHasta (julian day numbers, both
// included), newest first. A deletion that did not happen (a seat killed between its
// line and the write) is not listed. nDias: how long a deleted entry stays recoverable
// (HISTDIAS in historial_dias.h).
std::vector<THistBorrada> HISTBORRADAS(int32_t nDesde, int32_t nHasta, int nDias,
                                       const std::string& cCarpeta = "",
                                       std::string* cError = nullptr);

// --- Recovering ---

// Brings back the entry deleted by history line nLineaBaja: a locked append of its
// values and its note (the same note number: the store kept it), with its R line. The
// day and time may be taken by another entry meanwhile: it is written all the same
// (the day view then shows its conflict mark). On success *nNueva is the new entry's
// record number. Refused, with a Spanish message in *cError, when the deletion is
// older than nDias days (or its note was freed), when it was already recovered, when
// another seat is recovering it at that moment, or when the diary cannot be written.
bool HISTRECUPERA(uint32_t nLineaBaja, int nDias, uint32_t* nNueva, std::string* cError,
                  const std::string& cCarpeta = "");

// --- Retention ---

// Frees the notes of the entries deleted more than nDias days ago and never brought
// back, and marks every deletion past the period as handled (ENLACE -1, or minus the
// line that brought it back), so that the next purge starts after the last one. The history
// lines themselves stay. Each deletion is handled under its line's record lock (so
// never while a seat recovers it), marked before its note is freed (a seat killed in
// between leaves a note unreachable, never a note number freed twice). Returns the
// number of notes freed; -1 when the history or the notes store cannot be opened.
int HISTPURGA(int nDias, const std::string& cCarpeta = "");

// --- Checking (the stress program and tools) ---

// Whether the history and the diary of a folder agree: for every record, life by
// life, the lines that are done, replayed from the line that began the life, give
// the entry as the diary holds it (or a free record once a done deletion ended the
// life); a life that is not the record's latest ended with a done deletion; and a life
// whose first line is not done has no line done. lAjeno(record) marks live records
// another program wrote (not checked); lNueva(record) marks live entries written after
// the history began, which must have a done addition or recovery beginning their life.
struct THistComprobacion {
  std::vector<std::string> aFallos;           // one line each, in English
  std::vector<std::pair<std::string, int>> aSinConfirmar;  // user, lines not done
  uint64_t nLineas = 0, nVidas = 0;
  bool lLeida = false;  // the history and the diary could be read
};
using THistFiltro = bool (*)(const std::string& cRegistro);
THistComprobacion HISTCOMPRUEBA(const std::string& cCarpeta, THistFiltro lAjeno = nullptr,
                                THistFiltro lNueva = nullptr);
