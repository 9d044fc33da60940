/*
 * Names the empty placeholder page "FrmJornel" and lets it take focus by tab or click.
 */
#include "shell/frm_jornel_pending.h"

void TFrmJornelPending::CreateForm() {
  setObjectName(QStringLiteral("FrmJornel"));
  setFocusPolicy(Qt::StrongFocus);
}
