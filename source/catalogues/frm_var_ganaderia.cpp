/*
 * The active-farm view over the GANADERIA table, plus two helpers the farm menus share. One tells
 * whether a table file exists; the other gives the hint on how to import it.
 */
#include "catalogues/frm_var_ganaderia.h"

#include <filesystem>

#include "catalogues/frm_lee_ganaderia.h"
#include "data/file_dat.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"

TFrmVarGanaderia::TFrmVarGanaderia(QWidget* oParent)
    : TFrmVarGanFicha(oParent, {QString::fromUtf8("Datos de las ganaderías"), "GANADERIA", false}) {
  setObjectName(QStringLiteral("FrmVarGanaderia"));
  oDbfGanaderia = oDbfGan.get();
}

QString TFrmVarGanaderia::PideCodigo() { return LEEOTRAGANADERIA(this); }

bool EXISTETABLA(const std::string& cTabla) {
  xb::DataSource oSource;
  std::error_code ec;
  // Resolves the name through a default data source and checks for a regular file. A filesystem
  // error gives false instead of an exception.
  return std::filesystem::is_regular_file(oSource.Resolve(cTabla), ec);
}

QString SEIMPORTA() {
  return QString::fromUtf8("Impórtelo de los ficheros de la asociación: menú \"Herramientas\", \"Importar desde Velmo\".");
}

TFrmVarGanaderia* MNUVARGANADERIA(QWidget* oParent) {
  if (MUESTRAFORM("TFrmVarGanaderia")) return nullptr;
  if (!EXISTETABLA(FILEDAT("GANADERIA").cFileDat)) {
    ERROR(QStringList{QString::fromUtf8("No existe el fichero de ganaderías"), SEIMPORTA()});
    return nullptr;
  }
  auto* oForm = new TFrmVarGanaderia(oParent);
  oForm->show();
  return oForm;
}
