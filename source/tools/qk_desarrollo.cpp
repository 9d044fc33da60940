/*
 * Builds the fixed-size developer tools dialog: a column of flat icon buttons, each wired to one
 * action, plus "&Salir", which rejects. The actions are a backup named by cAplicacion, the .BAK
 * removal dialog, BORRADEBUGER and the table viewer. The child dialogs get this window as their
 * parent. QKDESARROLLO sets cAplicacion after construction but before exec, so the backup button
 * uses the name given to it.
 */
#include "tools/qk_desarrollo.h"

#include <QFrame>
#include <QToolButton>

#include "lib/form_aspect.h"
#include "lib/images.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"
#include "tools/backup.h"
#include "tools/dbg_dbf.h"
#include "tools/frm_del_desarrollo.h"

namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 266;

// A flat button with its picture beside the caption; it shows its edge under the
// mouse and when it has the focus.
QToolButton* NewBoton(QWidget* oParent, const QString& cCaption, const char* cImagen,
                      const QRect& r) {
  auto* o = new QToolButton(oParent);
  o->setText(cCaption);
  // The picture name is resolved through CNFIMG before JIMAGE turns it into an icon.
  o->setIcon(JIMAGE(CNFIMG(QLatin1String(cImagen))));
  o->setIconSize(QSize(16, 16));
  o->setGeometry(r);
  o->setAutoRaise(true);
  o->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // StrongFocus lets Tab reach these buttons, so the focus edge can show.
  o->setFocusPolicy(Qt::StrongFocus);
  return o;
}

}  // namespace

TQkDesarrollo::TQkDesarrollo(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  // This runs after CreateForm, so every child already exists when ASPECTOFORM is applied.
  ASPECTOFORM(this);
}

void TQkDesarrollo::CreateForm() {
  setObjectName(QStringLiteral("QkDesarrollo"));
  setWindowTitle(QStringLiteral("Herramientas de desarrollo"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oBtnBackup = NewBoton(this, QStringLiteral("&Copia de Seguridad"), "Grabar", QRect(30, 25, 150, 25));
  oBtnDelBak = NewBoton(this, QStringLiteral("Borrar &ficheros .BAK"), "Borrar", QRect(30, 60, 150, 25));
  oBtnDelDebuger = NewBoton(this, QStringLiteral("&Borrar debuger"), "Dbg2", QRect(30, 95, 150, 25));
  oBtnDbgDbf = NewBoton(this, QStringLiteral("&Ver bases de datos"), "BUSCAR", QRect(30, 130, 150, 25));

  oBevel1 = new QFrame(this);
  oBevel1->setGeometry(30, 210, 390, 2);
  oBevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  oBtnCancelar = NewBoton(this, QStringLiteral("&Salir"), "SALIR", QRect(330, 225, 90, 25));

  connect(oBtnBackup, &QToolButton::clicked, this, &TQkDesarrollo::BtnBackupClick);
  connect(oBtnDelBak, &QToolButton::clicked, this, &TQkDesarrollo::BtnDelBakClick);
  connect(oBtnDelDebuger, &QToolButton::clicked, this, &TQkDesarrollo::BtnDelDebugerClick);
  connect(oBtnDbgDbf, &QToolButton::clicked, this, &TQkDesarrollo::BtnDbgDbfClick);
  connect(oBtnCancelar, &QToolButton::clicked, this, &TQkDesarrollo::BtnCancelarClick);
}

// cAplicacion stays empty unless it was set before exec, as QKDESARROLLO does.
void TQkDesarrollo::BtnBackupClick() { COPIASEGURIDAD(cAplicacion); }

void TQkDesarrollo::BtnDelBakClick() { DELDESARROLLO(this); }

void TQkDesarrollo::BtnDelDebugerClick() { BORRADEBUGER(); }

void TQkDesarrollo::BtnDbgDbfClick() { DBGDBF(this); }

void TQkDesarrollo::BtnCancelarClick() { reject(); }

int TQkDesarrollo::exec() {
  TShowHook<TQkDesarrollo>::Arm(this);
  return QDialog::exec();
}

void QKDESARROLLO(QWidget* oParent, const QString& cAplicacion) {
  TQkDesarrollo oForm(oParent);
  // The name has to be set here, between construction and exec, because the buttons read it only
  // when they are clicked.
  oForm.cAplicacion = cAplicacion;
  oForm.exec();
}
