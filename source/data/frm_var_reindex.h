// "Regenerar indices": rebuilds, with a progress bar, the index files of the tables the
// diary page holds open, then the notes store's index.
//
// Layout in pixels of the client area, "MS Sans Serif" 10:
//
//   +--------------------------------------------------------+  450 x 110, caption
//   | (15,15) bevelled panel 420 x 80                        |  "Generando índices",
//   |   (15,15) "Fichero:"   (120,15) oFile (blue)           |  no system menu.
//   |   (15,40) oProgreso 390 x 25                           |
//   +--------------------------------------------------------+
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/work_window.h"
#include "dataset/data_source.h"
#include "engine/cdx_file.h"

class QFrame;
class QLabel;
class QProgressBar;

namespace xb {
class Dataset;
}

class TFrmVarReindex : public TFrmTrabajo {
  Q_OBJECT

 public:
  explicit TFrmVarReindex(QWidget* oParent = nullptr);
  ~TFrmVarReindex() override;

  bool lCancel = false;  // kept for the form's shape; the rebuild does not read it

  QFrame* oBevel1 = nullptr;
  QLabel* oLabel1 = nullptr;  // "Fichero:"
  QLabel* oFile = nullptr;
  QProgressBar* oProgreso = nullptr;
  xb::DataSource oCdxDataSource;

  // Shows the table being rebuilt and lets the window repaint.
  void MuestraFichero(const QString& cLabel);
  // Progress of a rebuild on oProgreso; (0, 0) sets it back to empty.
  xb::ProgressFn Progreso();

  // Tests and screenshots see the window each time it is repainted during the work.
  static void SetRepaintHook(std::function<void(TFrmVarReindex*)> bHook);

 protected:
  void Repintado() override;

 private:
  void CreateForm();
  void FormInitialize();
};

// One table of the diary page: its logical name in the catalogue and its open dataset.
struct TReindexArea {
  std::string cAlias;
  xb::Dataset* oDataset = nullptr;
};

// The diary page passes its seven datasets in this order: "JORNEL", "EVENTO",
// "FIESTA", "GANADERIA", "GANBAJA", "TRABAJO", "VET". Each is closed, rebuilt with
// exclusive use and reopened shared where it was (Dataset::Reindex). The first
// failure is reported and ends the list; the notes store's index is rebuilt in every
// case. A dataset that is not open because its table does not exist yet (farms
// before the first import) is passed over.
void REINDEXAR(QWidget* oMain, const std::vector<TReindexArea>& aAreas);
