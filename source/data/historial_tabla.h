// "Historia.dat" itself: its layout (historial.h has the table of fields), opening
// it (made when missing), appending a line with its index entry, and finding lines by
// entry and life or by day. No Qt: the stress seats write it too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/historial.h"
#include "dataset/lock_policy.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"

inline constexpr const char* kHistTabla = "Historia.dat";
inline constexpr const char* kHistIndice = "Historia.ind";
inline constexpr const char* kHistTag = "Entrada";
inline constexpr const char* kHistExpresion = "Str(Entrada,8)+Str(Vida,10)";
inline constexpr size_t kHistValor = 36;   // a whole entry as text
inline constexpr size_t kHistUsuario = 20;

// The table's fields, laid out (offsets set).
const std::vector<xb::FieldDef>& HISTESTRUCTURA();

// The diary's fields (ESTRUCTURA("JORNEL") without Qt), laid out.
const std::vector<xb::FieldDef>& HISTJORNEL();

// A diary field's value as the history stores it (NOTAS in hexadecimal), and back.
std::string HISTTEXTO(const xb::FieldDef& oCampo, std::string_view cBytes);
std::string HISTBYTES(const xb::FieldDef& oCampo, std::string_view cTexto);
// A whole diary record as the history's text (36 characters for the diary's layout),
// and back (flag ' '), for the diary's fields as laid out in aCampos.
std::string HISTTEXTOREG(const std::vector<xb::FieldDef>& aCampos, std::string_view cRegistro);
std::string HISTREGISTRO(const std::vector<xb::FieldDef>& aCampos, std::string_view cTexto);

// Creates the empty table and its index (replacing them): "/A" and the first write.
xb::Status HISTCREA(const std::string& cCarpeta);

// The open table of one data folder, shared.
class THistTabla {
 public:
  // Opens the table shared, making it (and a missing index) first when lCrea; a
  // folder without the table is NotFound otherwise.
  static xb::Status Abre(const std::string& cCarpeta, bool lCrea,
                         std::unique_ptr<THistTabla>* oOut);

  xb::DbfTable* dbf() { return dbf_.get(); }
  xb::CdxFile* cdx() { return cdx_.get(); }
  const std::string& carpeta() const { return carpeta_; }
  // The fields of the folder's diary as its file lays them out (HISTJORNEL when the
  // diary cannot be read): the whole entries of the lines follow them.
  const std::vector<xb::FieldDef>& jornel() const { return jornel_; }

  // A new line (its VIDA, when lVidaPropia, set to its own record number), appended
  // with its index entry under the index update lock, the same way a dataset appends.
  // *nLinea: its record number.
  xb::Status Agrega(std::string* cLinea, bool lVidaPropia, uint32_t* nLinea);
  // The lines of one write of diary record nEntrada, in one index update: the life
  // stamp is looked up (when lBuscaVida) under the update lock, so the pages it reads
  // serve the inserts that follow, and bLineas builds the lines for it. *nUltima: the
  // last line's record number.
  xb::Status AgregaLineas(uint32_t nEntrada, bool lBuscaVida,
                          const std::function<std::vector<std::string>(uint32_t nVida)>& bLineas,
                          uint32_t* nUltima);

  // Reads and decodes line n (lConfirmada left true).
  xb::Status Lee(uint32_t n, THistLinea* oLinea);
  // The raw record of line n, and writing ENLACE into it (caller holds its lock).
  xb::Status LeeBytes(uint32_t n, std::string* cRec);
  xb::Status PonEnlace(uint32_t n, int64_t nEnlace);

  // The life stamp of the latest life of diary record nEntrada: 0 when it has no line.
  // *lHay tells whether any line names it.
  xb::Status UltimaVida(uint32_t nEntrada, uint32_t* nVida, bool* lHay);
  // Every line of (nEntrada, nVida), oldest first.
  xb::Status LineasVida(uint32_t nEntrada, uint32_t nVida, std::vector<THistLinea>* aLineas);
  // Every line of nEntrada, all its lives, in index order (life by life).
  xb::Status LineasEntrada(uint32_t nEntrada, std::vector<THistLinea>* aLineas);
  // The first line whose day is nFecha or later (record count + 1 when none): the
  // lines are appended in time order, so halving on record numbers finds it.
  xb::Status PrimeraDesde(int32_t nFecha, uint32_t* nLinea);

  // A new line, filled in but for its VIDA when it begins a life.
  std::string Linea(THistClase nClase, uint32_t nEntrada, uint32_t nVida,
                    const std::string& cCampo, const std::string& cAntes,
                    const std::string& cDespues, int64_t nEnlace) const;

  xb::LockPolicy politica;

 private:
  // The lines whose key begins with cClave, in the tag's order.
  xb::Status LineasClave(const std::string& cClave, std::vector<THistLinea>* aLineas);
  std::string carpeta_;
  std::unique_ptr<xb::DbfTable> dbf_;
  std::unique_ptr<xb::CdxFile> cdx_;
  xb::CdxTag* tag_ = nullptr;
  std::vector<int> campos_;
  std::vector<xb::FieldDef> jornel_;  // field index of each field in HISTESTRUCTURA order
};

// The key of the tag for an entry (and life).
std::string HISTCLAVE(uint32_t nEntrada);
std::string HISTCLAVE(uint32_t nEntrada, uint32_t nVida);

// Today and now on this seat's clock: julian day and "HHMMSS". Tests may pin them.
void HISTAHORA(int32_t* nFecha, std::string* cHora);
void HISTFIJAAHORA(int32_t nFecha, const std::string& cHora);  // 0: the clock again
