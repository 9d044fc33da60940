/*
 * Opens catalogue tables by hand, each in its own exclusive work area, and keeps every dataset
 * opened here alive in a list owned by the process. ABREAREA first reuses a work area already open
 * under the alias. Otherwise it takes the catalogue entry from FILEDAT, opens the table, and has
 * CreaIndices build the index file when it is missing. It then attaches the index, makes the first
 * tag the order and adds the entry to the list. CIERRAAREA and CIERRAAREAS close the entries and
 * erase them, which frees each dataset and its source.
 */
#include "data/abre_area.h"

#include <QPointer>
#include <memory>
#include <vector>

#include "data/file_dat.h"
#include "data/index_build.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/work_area.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_messages.h"
#include "port/path.h"

namespace {

// One list entry: the alias it is found by in CIERRAAREA, and the owned pair of data source and
// dataset.
struct Area {
  std::string alias;
  std::unique_ptr<xb::DataSource> source;  // declared first: the dataset detaches from it
  std::unique_ptr<xb::Dataset> dataset;
};

// A function-local static, so the list is built on first use and is shared by ABREAREA, CIERRAAREA
// and CIERRAAREAS.
std::vector<Area>& Areas() {
  static std::vector<Area> areas;
  return areas;
}

// Builds the missing index file with one notice per tag.
bool CreaIndices(xb::Dataset* oTable, const TFileDat& oDat) {
  std::vector<xb::TagSpec> aTags;
  for (const TIndiceDef& oTag : oDat.aIndices) aTags.push_back({oTag.cNombre, oTag.cExpresion});
  QPointer<TQkFrmAviso> oAviso;
  const xb::Status oStatus =
      maint::BuildIndexFile(oTable->dbf(), oDat.GetFileInd(), aTags, [&](size_t nTag) {
        ARESTORE(oAviso);
        oAviso = AVISO(QString::fromUtf8("Creando índice fichero ") + oDat.cMsg +
                       QStringLiteral(" por ") + oDat.aIndices[nTag].cDescripcion);
      });
  ARESTORE(oAviso);
  return oStatus.ok();
}

}  // namespace

xb::Dataset* ABREAREA(const std::string& cAliasIn, const std::string& cNameIn, bool lReadOnly) {
  const std::string cAlias = xb::port::UpperAscii(cAliasIn);
  const std::string cName = xb::port::UpperAscii(cNameIn.empty() ? cAliasIn : cNameIn);
  xb::WorkAreas& oAreas = xb::WorkAreas::Instance();
  // A work area found here may not come from this list. It is returned without adding an entry, so
  // CIERRAAREA returns false for that alias.
  if (xb::Dataset* oOpen = oAreas.Find(cAlias)) {
    oAreas.Select(cAlias);
    return oOpen;
  }
  const TFileDat oDat = FILEDAT(cName);
  // FILEDAT leaves the file name empty for a name the catalogue does not hold, and GetFileDat
  // keeps it empty.
  if (oDat.GetFileDat().empty()) {
    ERROR(QStringLiteral("Area ") + QString::fromStdString(cName) +
          QStringLiteral(" no existente"));
    return nullptr;
  }

  Area oArea;
  oArea.alias = cAlias;
  oArea.source = std::make_unique<xb::DataSource>();
  oArea.dataset = std::make_unique<xb::Dataset>(oArea.source.get());
  xb::Dataset* oTable = oArea.dataset.get();
  oTable->table = oDat.GetFileDat();
  oTable->alias = cAlias;
  oTable->mode = xb::OpenMode::kExclusive;
  oTable->read_only = lReadOnly;
  // As everywhere but in the technician lookup, technicians are never reused.
  oTable->reuse_deleted = oDat.cAlias != "VET";
  // On these early returns oArea goes out of scope, which frees the dataset and its source.
  if (!oTable->Open() || !xb::ISALIAS(cAlias)) {
    ERROR(QStringLiteral("Error abriendo ") + oDat.cMsg);
    return nullptr;
  }

  const std::string cIndex = oDat.GetFileInd();
  if (!cIndex.empty()) {
    const bool lExiste = xb::port::Exists(cIndex);
    if (!lExiste && !CreaIndices(oTable, oDat)) {
      oTable->Close();
      ERROR(QString::fromUtf8("Error generando los índices del fichero ") + oDat.cMsg);
      return nullptr;
    }
    if (!oTable->AddIndex(cIndex) ||
        (!oDat.aIndices.empty() && !oTable->SetOrder(oDat.aIndices.front().cNombre))) {
      oTable->Close();
      ERROR(QStringLiteral("Error abriendo ") + oDat.cMsg);
      return nullptr;
    }
    oTable->GoTop();
  }
  // The vector may reallocate, but only the unique_ptrs move, so the returned dataset pointer
  // stays valid.
  Areas().push_back(std::move(oArea));
  return oTable;
}

bool CIERRAAREA(const std::string& cAliasIn) {
  const std::string cAlias = xb::port::UpperAscii(cAliasIn);
  std::vector<Area>& aAreas = Areas();
  bool lFound = false;
  // The loop does not stop at the first match: every entry under the alias is closed and erased.
  for (auto it = aAreas.begin(); it != aAreas.end();) {
    if (it->alias == cAlias) {
      it->dataset->Close();
      it = aAreas.erase(it);
      lFound = true;
    } else {
      ++it;
    }
  }
  return lFound;
}

void CIERRAAREAS() {
  for (Area& oArea : Areas()) oArea.dataset->Close();
  Areas().clear();
}
