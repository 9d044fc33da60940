#include "catalogues/frm_var_eventos.h"

#include "catalogues/frm_var_ficha.h"
#include "data/file_dat.h"
#include "lib/app_data.h"
#include "lib/open_forms.h"
#include "lib/show_hook.h"
#include "qt/browse.h"

TFrmVarEventos::TFrmVarEventos(QWidget* oParent)
    : TFrmVarLista(oParent, {QStringLiteral("Eventos"), FILEDAT("EVENTO").cFileDat,
                             FILEDAT("EVENTO").cFileInd, 400, 250, true}) {
  setObjectName(QStringLiteral("FrmVarEventos"));
  oDbfEvento = oDbf.get();
  oBrowse->AddColumn(QString::fromUtf8("Código"), 60, Qt::AlignHCenter)->SetField("CODIGO");
  oBrowse->AddColumn(QString::fromUtf8("Descripción"), 306)->SetField("NOMBRE");
  FormInitialize();
}

bool TFrmVarEventos::Permite(TAccion) const { return lEdit && AppData().lSupervisor; }

void TFrmVarEventos::Editor(bool lAlta) { EVENTOSEDIT(this, lAlta); }

QString TFrmVarEventos::PreguntaBorrar() {
  return QString::fromUtf8("¿Borrar el código de evento ") + CAMPOTXT(oDbf.get(), "CODIGO") +
         QStringLiteral("  ") + CAMPOTXT(oDbf.get(), "NOMBRE").trimmed() + QStringLiteral("?");
}

TFrmVarEventosEdit::TFrmVarEventosEdit(TFrmVarLista* oLista, bool lAlta)
    : TFrmVarCodigoEdit(oLista, lAlta, QString::fromUtf8("Edición de eventos"),
                        QString::fromUtf8("Código de evento ya existente")) {}

int TFrmVarEventosEdit::exec() {
  TShowHook<TFrmVarEventosEdit>::Arm(this);
  return QDialog::exec();
}

void TFrmVarEventosEdit::SetShowHook(std::function<void(TFrmVarEventosEdit*)> bHook) {
  TShowHook<TFrmVarEventosEdit>::Set(std::move(bHook));
}

TFrmVarEventos* MNUVAREVENTOS(QWidget* oParent) {
  if (MUESTRAFORM("TFrmVarEventos")) return nullptr;
  auto* oForm = new TFrmVarEventos(oParent);
  oForm->lEdit = true;
  oForm->show();
  return oForm;
}

int EVENTOSEDIT(TFrmVarLista* oLista, bool lAlta) {
  TFrmVarEventosEdit oForm(oLista, lAlta);
  return oForm.exec();
}
