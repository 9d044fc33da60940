// The progress window of table maintenance at start-up, and the two steps it runs for
// one table: Comprueba (create the table or bring it up to its layout, then build its
// index file when it was created or changed) and CreaIndice (build one index file).
//
// Layout in pixels of the client area, "MS Sans Serif" 8:
//
//   +--------------------------------------------------------+  450 x 105, caption
//   | (15,15) bevelled panel 420 x 75                        |  "Actualizando ficheros",
//   |   (15,15) "Fichero:"        (110,15) oFile    (blue)   |  no system menu: the
//   |   (15,45) "Ordenando por:"  (110,45) oProceso (blue)   |  user cannot close it.
//   +--------------------------------------------------------+
//
// Both steps report a failure to the user at once and set lCancel; the caller then
// stops its list.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "data/work_window.h"
#include "dataset/data_source.h"

class QFrame;
class QLabel;
class TFileDat;

class TFrmMakeFiles : public TFrmTrabajo {
  Q_OBJECT

 public:
  explicit TFrmMakeFiles(QWidget* oParent = nullptr);
  ~TFrmMakeFiles() override;

  bool lCancel = false;

  QFrame* oBevel1 = nullptr;
  QLabel* oLabel1 = nullptr;    // "Fichero:"
  QLabel* oOrdenado = nullptr;  // "Ordenando por:"
  QLabel* oFile = nullptr;      // the table's label
  QLabel* oProceso = nullptr;   // what is being done, or the order being built
  xb::DataSource oCdxDataSource;

  // Logical names whose index file is rebuilt whatever the flags say: an upgrade that
  // an earlier run left half done was completed for them (see Recupera).
  std::set<std::string> aForzar;

  // Completes the upgrades of owned tables that an earlier run left half done and
  // erases its temporary files. A table that cannot be put back stops the run.
  void Recupera();
  void Comprueba(const std::string& cAlias);
  void CreaIndice(const std::string& cAlias, bool lAll);

  // Shows the window centred (the work goes on without waiting).
  void Muestra();

  // Tests and screenshots see the window each time it is repainted during the work.
  static void SetRepaintHook(std::function<void(TFrmMakeFiles*)> bHook);

 protected:
  void Repintado() override;

 private:
  void CreateForm();
  void FormInitialize();
  // Builds the table's index file with the table open under "MakeIndice" for
  // exclusive, read-only use; lMostrar shows the window first if it is hidden.
  bool Indexa(const TFileDat& oDat, bool lMostrar);
  // Tells that the table could not be opened (damaged, or held by someone else) and
  // stops the run.
  void ErrorAbriendo(const TFileDat& oDat, bool lDanado);
  // Creates the table with its declared layout.
  bool CreaFichero(const TFileDat& oDat);
};
