/*
 * Builds a fixed-size modal dialog that lists the files matched by the pattern "source\*.BAK",
 * shows their count and total size, and removes them on "&Aceptar" when the checkbox is ticked.
 * The constructor runs CreateForm and then FormInitialize, which fills aBak once. AceptarClick
 * works from that same list, so a matching file created after the dialog opened is not removed.
 * The removal runs between a notice window returned by AVISO and a call to ARESTORE. DELDESARROLLO
 * parents the dialog to the active form when there is one, and to the given parent otherwise.
 */
#include "tools/frm_del_desarrollo.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "data/form_look.h"
#include "lib/form_aspect.h"
#include "lib/qk_active_form.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"
#include "tools/backup.h"

namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 273;

// A column title or value, right-aligned under its title.
QLabel* NewColumna(QWidget* oParent, const QString& cTitulo, const QRect& r) {
  // One helper serves both headings and values: an empty title gives a data label to be filled
  // later, and any other title gives a caption.
  QLabel* l = cTitulo.isEmpty() ? NewDataLabel(oParent, r) : NewCaption(oParent, cTitulo, r);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

TFrmDelDesarrollo::TFrmDelDesarrollo(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmDelDesarrollo::CreateForm() {
  setObjectName(QStringLiteral("FrmDelDesarrollo"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Borrado de ficheros"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oBevel1 = new QFrame(this);
  oBevel1->setGeometry(10, 10, 421, 211);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oBak = new QCheckBox(QStringLiteral("Ficheros .BAK"), oBevel1);
  oBak->setGeometry(15, 30, 150, 20);
  oBak->setChecked(true);

  oLabelFicheros = NewColumna(oBevel1, QStringLiteral("Ficheros"), QRect(180, 8, 90, 18));
  oLabelTamano = NewColumna(oBevel1, QString::fromUtf8("Tamaño"), QRect(280, 8, 120, 18));
  oFileBak = NewColumna(oBevel1, QString(), QRect(180, 31, 90, 18));
  oSizeBak = NewColumna(oBevel1, QString(), QRect(280, 31, 120, 18));

  oAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oAceptar->setGeometry(260, 235, 80, 25);
  oAceptar->setDefault(true);
  oCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oCancelar->setGeometry(350, 235, 80, 25);

  connect(oAceptar, &QPushButton::clicked, this, &TFrmDelDesarrollo::AceptarClick);
  connect(oCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmDelDesarrollo::FormInitialize() {
  ASPECTOFORM(this);
  ASPECTODATOS(oBevel1);
  // The list is taken only here, when the dialog opens. The labels and the later removal both use
  // exactly these names.
  aBak = EXPANDEPATRON(QStringLiteral("source\\*.BAK"));
  qint64 nBytes = 0;
  // Sizes are summed in qint64 so that large totals do not overflow. A file that is gone by now
  // counts as 0 bytes, because QFileInfo::size returns 0 for a missing file.
  for (const QString& c : aBak) nBytes += QFileInfo(c).size();
  oFileBak->setText(NTRIM(static_cast<double>(aBak.size())));
  // NTRIM writes the total with thousands points, so 12345 bytes shows as "12.345".
  oSizeBak->setText(NTRIM(static_cast<double>(nBytes)));
}

void TFrmDelDesarrollo::AceptarClick() {
  // The QPointer turns null if the notice window is destroyed during the loop, so ARESTORE never
  // receives a dangling pointer.
  QPointer<TQkFrmAviso> oAviso = AVISO(QStringLiteral("Borrando ficheros"));
  if (oBak->isChecked()) {
    // A copy that cannot be erased stays where it is; the next look shows it again.
    for (const QString& c : aBak) QFile::remove(c);
  }
  ARESTORE(oAviso);
  // The dialog accepts even when the box is unticked or some removals failed.
  accept();
}

int TFrmDelDesarrollo::exec() {
  TShowHook<TFrmDelDesarrollo>::Arm(this);
  return QDialog::exec();
}

void DELDESARROLLO(QWidget* oParent) {
  QWidget* oOwner = QKGETACTIVEFORM();
  // The dialog lives on the stack and is destroyed when exec returns.
  TFrmDelDesarrollo oForm(oOwner != nullptr ? oOwner : oParent);
  oForm.exec();
}
