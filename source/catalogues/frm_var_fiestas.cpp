/*
 * Builds the holiday list over the FIESTA table with three browse columns. The "F." column draws
 * FESTIVO "S" as the tick and any other value as its own text. Adding and changing go to the
 * holiday editor, and the list base asks the delete question this file builds.
 */
#include "catalogues/frm_var_fiestas.h"

#include <QDate>

#include "catalogues/frm_var_ficha.h"
#include "catalogues/frm_var_fiestas_edit.h"
#include "data/file_dat.h"
#include "lib/images.h"
#include "lib/open_forms.h"
#include "qt/browse.h"

TFrmVarFiestas::TFrmVarFiestas(QWidget* oParent)
    : TFrmVarLista(oParent, {QStringLiteral("Festivos"), FILEDAT("FIESTA").cFileDat,
                             FILEDAT("FIESTA").cFileInd, 422, 250, false}) {
  setObjectName(QStringLiteral("FrmVarFiestas"));
  oDbfFiesta = oDbf.get();
  oBrowse->SetImages({JPIXMAP(CNFIMG(QStringLiteral("OK16")), 16)});
  oBrowse->AddColumn(QStringLiteral("Fecha"), 60, Qt::AlignHCenter)
      ->SetDataHook([](xb::Dataset& d) { return TBrowseData{CAMPOTXT(&d, "FECHA"), 0}; });
  oBrowse->AddColumn(QString::fromUtf8("Descripción"), 276)->SetField("NOMBRE");
  auto* oFestivo = oBrowse->AddColumn(QStringLiteral("F."), 30, Qt::AlignHCenter);
  oFestivo->SetField("FESTIVO");
  oFestivo->SetDataHook([](xb::Dataset& d) {
    const QString c = CAMPOTXT(&d, "FESTIVO");
    // "S" gives empty text with the second member 1, the tick image. Anything else shows as
    // stored, so a blank FESTIVO shows blank.
    return c == QLatin1String("S") ? TBrowseData{QString(), 1} : TBrowseData{c, 0};
  });
  FormInitialize();
}

void TFrmVarFiestas::Editor(bool lAlta) { FIESTASEDIT(this, lAlta); }

QString TFrmVarFiestas::PreguntaBorrar() {
  // The question is the date text, two blanks, the name with its padding trimmed, then "?".
  return QString::fromUtf8("¿Borrar esta festividad ") + CAMPOTXT(oDbf.get(), "FECHA") +
         QStringLiteral("  ") + CAMPOTXT(oDbf.get(), "NOMBRE").trimmed() + QStringLiteral("?");
}

TFrmVarFiestas* MNUVARFIESTAS(QWidget* oParent) {
  return MUESTRALISTA<TFrmVarFiestas>(oParent, "TFrmVarFiestas", false);
}
