#include "lib/frm_guarda_como.h"

#include <QDir>
#include <QStandardPaths>

#include "lib/show_hook.h"

TFrmGuardaComo::TFrmGuardaComo(const QString& cTitulo, const QString& cFiltro, const QString& cSufijo,
                               const QString& cPropuesto, QWidget* oParent)
    : QFileDialog(oParent, cTitulo) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilter(cFiltro);
  setDefaultSuffix(cSufijo);
  const QString cCarpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  setDirectory(QDir(cCarpeta).exists() ? cCarpeta : QDir::homePath());
  selectFile(cPropuesto);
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
