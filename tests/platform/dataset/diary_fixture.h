// A small diary table with its three tags, made through the engine, for dataset tests.
#pragma once

#include <string>
#include <vector>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"

namespace jtest {

struct DiaryRow {
  std::string fecha;  // YYYYMMDD or blanks
  std::string hora;
  std::string evento;
  std::string estado = " ";
  std::string controla = "01";
  bool deleted = false;
};

std::vector<xb::FieldDef> DiaryFields();
// Creates dir/Jornel.dat with the rows and dir/Jornel.ind with tags Fecha,
// Controlador and Evento.
void MakeDiary(const std::string& dir, const std::vector<DiaryRow>& rows);
// Opens the diary in a dataset with its index attached (the first tag controls).
bool OpenDiary(xb::Dataset* ds, const std::string& dir);
// The record numbers visible from the top to the end.
std::vector<uint32_t> VisibleRecnos(xb::Dataset* ds);
std::string Str(xb::Dataset* ds, const char* field);

}  // namespace jtest
