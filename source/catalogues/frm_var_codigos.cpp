/*
 * Sets up the two-column list of a code-and-name table from its FILEDAT entry and then runs
 * FormInitialize. The delete question is built from the record under the cursor.
 */
#include "catalogues/frm_var_codigos.h"

#include "catalogues/frm_var_ficha.h"
#include "data/file_dat.h"
#include "qt/browse.h"

TFrmVarCodigos::TFrmVarCodigos(QWidget* oParent, const QString& cTitulo, const std::string& cAlias,
                               const QString& cQue)
    : TFrmVarLista(oParent, {cTitulo, FILEDAT(cAlias).cFileDat, FILEDAT(cAlias).cFileInd, 400, 250,
                             true}),
      cQue_(cQue) {
  oBrowse->AddColumn(QString::fromUtf8("Código"), 60, Qt::AlignHCenter)->SetField("CODIGO");
  oBrowse->AddColumn(QString::fromUtf8("Descripción"), 306)->SetField("NOMBRE");
  FormInitialize();
}

QString TFrmVarCodigos::PreguntaBorrar() {
  // The code keeps its width while the name loses its blanks, so NOMBRE "Inseminación" followed by
  // padding gives "…01  Inseminación?".
  return QString::fromUtf8("¿Borrar el código de ") + cQue_ + QLatin1Char(' ') +
         CAMPOTXT(oDbf.get(), "CODIGO") + QStringLiteral("  ") +
         CAMPOTXT(oDbf.get(), "NOMBRE").trimmed() + QStringLiteral("?");
}
