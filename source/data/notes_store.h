// The notes store: free texts of any length kept in "Notas.dat" as pieces of 512
// characters, one record per piece, found through "Notas.ind" (tag "Indice", key
// DbtIndice(dbt_indice+dbt_orden)). A diary entry keeps only the note's key: the note
// number as four bytes, most significant first; four blanks mean no note.
//
// Texts are bytes in the table's code page (Windows-1252); the editor converts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/cdx_file.h"
#include "data/notes_key.h"

// Creates the empty table with its three fields.
bool DBTCREA(const std::string& cFile);

inline const std::string kNoNote = "    ";

class TDbt {
 public:
  TDbt();
  ~TDbt();

  std::string cFile, cIndice;
  bool lError = true;
  // Why the last Graba wrote nothing (empty when it worked).
  std::string cError;

  // Opens the store (creating the table and the index when missing), shared.
  // A table name without extension gets ".DAT"; the index defaults to the table's
  // name with "IND".
  static std::unique_ptr<TDbt> Abre(const std::string& cFile, const std::string& cIndice = "");

  std::string Lee(const std::string& cKey);
  // Stores the text under the key; returns the key to keep in the entry (a new key
  // for a blank one; four blanks for an empty text). When the note cannot be written
  // (too long, numbers used up, a lock refused) the key comes back unchanged and
  // cError says why.
  std::string Graba(const std::string& cKey, const std::string& cText);
  void Close();
  bool Reindexa(const xb::ProgressFn& progress = nullptr);

  xb::DataSource oDataSource;
  xb::Dataset oDataSet{&oDataSource};
};

// The handle of the plain functions (slots in their historical order).
struct TDbtHandle {
  std::string cFile;          // 1: table file; empty when the table was not opened
  std::string cIndice;        // 2: index file
  xb::Dataset* oTable = nullptr;  // 3: the open table
  std::string cAlias;         // 4: name under which it is open
  uint32_t nLast = 0;         // 5: number of the note last read
  std::string cLastKey = kNoNote;  // 6: key of the note last read
  std::string cTmp;           // 7: folder for temporary files
  bool lWasOpen = false;      // 8: already open before the handle was made
  // Owns the dataset when the handle opened it.
  std::unique_ptr<xb::DataSource> oOwnSource;
  std::unique_ptr<xb::Dataset> oOwnTable;
};

std::unique_ptr<TDbtHandle> REDDBTCREA(const std::string& cFile, const std::string& cIndice = "",
                                       const std::string& cName = "");
std::unique_ptr<TDbtHandle> REDDBTABRE(const std::string& cFile, const std::string& cIndice = "",
                                       const std::string& cName = "");
std::string REDDBTLEE(TDbtHandle* h, const std::string& cKey);
bool REDDBTCIERRA(TDbtHandle* h);
bool DBTREINDEXA(const std::string& cFile, const std::string& cIndice,
                 const xb::ProgressFn& progress = nullptr);
// The text of the note of the diary dataset's current entry ("" without a store).
std::string LEETXTNOTAS(xb::Dataset* oDbfJornel);
