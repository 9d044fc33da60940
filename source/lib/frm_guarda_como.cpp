/*
 * Sets up Qt's own (non-native) save dialog, which opens in CarpetaInicial and stores the folder
 * of each file the user picks in one static string shared by every instance. Pide builds the
 * dialog, runs exec (which arms the test show hook) and returns the first selected path, or an
 * empty string.
 */
#include "lib/frm_guarda_como.h"

#include <QDir>
#include <QFileInfo>

#include "lib/show_hook.h"

TFrmGuardaComo::TFrmGuardaComo(const QString& cTitulo, const QString& cFiltro, const QString& cSufijo,
                               const QString& cPropuesto, QWidget* oParent)
    : QFileDialog(oParent, cTitulo) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilter(cFiltro);
  setDefaultSuffix(cSufijo);
  setDirectory(CarpetaInicial());
  selectFile(cPropuesto);
  connect(this, &QFileDialog::fileSelected, this,
          [](const QString& cFichero) { UltimaCarpeta() = QFileInfo(cFichero).absolutePath(); });
}

QString TFrmGuardaComo::CarpetaInicial() {
  // The folder of the last file saved in this session, else the data folder (the
  // working directory), where the office keeps what belongs to its diary.
  const QString cUltima = UltimaCarpeta();
  // A remembered folder that has been deleted since is passed over.
  return !cUltima.isEmpty() && QDir(cUltima).exists() ? cUltima : QDir::currentPath();
}

QString& TFrmGuardaComo::UltimaCarpeta() {
  static QString cCarpeta;
  return cCarpeta;
}

int TFrmGuardaComo::exec() {
  TShowHook<TFrmGuardaComo>::Arm(this);
  return QFileDialog::exec();
}

QString TFrmGuardaComo::Pide(QWidget* oParent, const QString& cTitulo, const QString& cFiltro,
                             const QString& cSufijo, const QString& cPropuesto) {
  TFrmGuardaComo oDialogo(cTitulo, cFiltro, cSufijo, cPropuesto, oParent);
  if (oDialogo.exec() != QDialog::Accepted || oDialogo.selectedFiles().isEmpty()) return {};
  return oDialogo.selectedFiles().first();
}
