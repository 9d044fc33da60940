/*
 * Binds the code-and-name list and its editor to the EVENTO table. The list opens the editor
 * through EVENTOSEDIT, and each editor run arms its show hook inside exec.
 */
#include "catalogues/frm_var_eventos.h"

#include "lib/app_data.h"
#include "lib/show_hook.h"

TFrmVarEventos::TFrmVarEventos(QWidget* oParent)
    : TFrmVarCodigos(oParent, QStringLiteral("Eventos"), "EVENTO", QStringLiteral("evento")) {
  setObjectName(QStringLiteral("FrmVarEventos"));
  oDbfEvento = oDbf.get();
}

// Every action needs both lEdit and supervisor mode; which action is asked for makes no
// difference.
bool TFrmVarEventos::Permite(TAccion) const { return lEdit && AppData().lSupervisor; }

// The editor runs modally over this list's own dataset.
void TFrmVarEventos::Editor(bool lAlta) { EVENTOSEDIT(this, lAlta); }

TFrmVarEventosEdit::TFrmVarEventosEdit(TFrmVarLista* oLista, bool lAlta)
    : TFrmVarCodigoEdit(oLista, lAlta, QString::fromUtf8("Edición de eventos"),
                        QString::fromUtf8("Código de evento ya existente")) {}

int TFrmVarEventosEdit::exec() {
  // Arming before QDialog::exec lets the hook run once the editor is on screen.
  TShowHook<TFrmVarEventosEdit>::Arm(this);
  return QDialog::exec();
}

void TFrmVarEventosEdit::SetShowHook(std::function<void(TFrmVarEventosEdit*)> bHook) {
  TShowHook<TFrmVarEventosEdit>::Set(std::move(bHook));
}

TFrmVarEventos* MNUVAREVENTOS(QWidget* oParent) {
  // The name passed is how an open event list is found and brought forward instead of a second one
  // being opened.
  return MUESTRALISTA<TFrmVarEventos>(oParent, "TFrmVarEventos", true);
}

int EVENTOSEDIT(TFrmVarLista* oLista, bool lAlta) {
  return EDITALISTA<TFrmVarEventosEdit>(oLista, lAlta);
}
