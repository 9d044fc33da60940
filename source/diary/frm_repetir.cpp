/*
 * A dialog that repeats a diary entry. The constructor reads the entry, builds the rule fields and
 * connects every change to Calcula. Calcula turns the fields into a TRepeticion through Regla,
 * expands it into dates with REPITEFECHAS, asks REPITECONFLICTOS for warnings, and refills both
 * aFechas and the list. BtnAceptarClick writes those same aFechas with REPITEGRABA. exec arms the
 * show hook before running, so a hook set through SetShowHook can reach the dialog while it is
 * open.
 */
#include "diary/frm_repetir.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "data/code_text.h"
#include "diary/frm_jornel.h"
#include "diary/jornel_colors.h"
#include "diary/jornel_conflictos.h"
#include "diary/jornel_repeticion.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

TFrmRepetir::TFrmRepetir(TFrmJornel* oJornel, uint32_t nRecno, QWidget* oEncima)
    : QDialog(oEncima != nullptr ? oEncima : oJornel->window()), oJornel_(oJornel), nRecno_(nRecno) {
  setWindowTitle(QString::fromUtf8("Repetir anotación"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  resize(560, 480);

  // The entry as stored now, read through the day view's second handle.
  QString cEntrada;
  xb::Dataset* d = oJornel->oDbfCruce.get();
  if (d != nullptr && d->active()) {
    d->GoTo(nRecno);
    // lValida is set only when GoTo lands on an existing record that is not deleted.
    if (!d->Eof() && !d->Deleted()) {
      lValida = true;
      dInicio_ = JDNTODATE(d->FieldGet("FECHA").jdn);
      const QString cTrabajo = xb::qt::FromAnsi(d->FieldGet("TRABAJO").str).trimmed();
      cEntrada = TFrmJornel::FechaLarga(dInicio_) + QStringLiteral("  ") +
                 SHOWHORA(xb::qt::FromAnsi(d->FieldGet("HORA").str).trimmed()) + QStringLiteral("  ") +
                 EVENTOTXT(d, oJornel->oDbfGanaderia.get(), oJornel->oDbfGanBaja.get(), oJornel->oDbfEvento.get());
      const QString cNombre = TRABAJOTXT(cTrabajo, oJornel->oDbfTrabajo.get());
      if (!cTrabajo.isEmpty()) cEntrada += QStringLiteral(", ") + (cNombre.isEmpty() ? cTrabajo : cNombre);
    }
  }
  // An entry with no valid date also ends here. The dialog is still built, but Calcula leaves the
  // list empty, so Aceptar only reports that there are no dates.
  if (!lValida || !dInicio_.isValid()) {
    lValida = false;
    ERROR(QString::fromUtf8("La anotación no tiene fecha: no se puede repetir"));
  }

  oEntrada = new QLabel(cEntrada, this);
  oEntrada->setProperty("dataLabel", true);
  oCada = new QSpinBox(this);
  oCada->setObjectName(QStringLiteral("oCada"));
  oCada->setRange(1, 99);
  oCada->setValue(1);
  oUnidad = new QComboBox(this);
  oUnidad->setObjectName(QStringLiteral("oUnidad"));
  // The item order must match TRepiteUnidad, because Regla casts the current index straight to it.
  // The fourth item names the start date's weekday in the month, and is bare when there is no
  // start date.
  oUnidad->addItems({QString::fromUtf8("días"), QStringLiteral("semanas"), QString::fromUtf8("meses, el mismo día"),
                     QStringLiteral("meses, ") + (dInicio_.isValid() ? REPITEDIASEMANA(dInicio_) : QString())});
  // Starts on "semanas", so with oCada at 1 and oVeces at 4 the first list is the same weekday for
  // four weeks.
  oUnidad->setCurrentIndex(1);
  oPorFecha = new QRadioButton(QString::fromUtf8("&Hasta el día:"), this);
  oHasta = new QLineEdit(this);
  oHasta->setObjectName(QStringLiteral("oHasta"));
  oHasta->setMaxLength(10);
  oHasta->setFixedWidth(90);
  oPorVeces = new QRadioButton(QString::fromUtf8("&Número de veces:"), this);
  oVeces = new QSpinBox(this);
  oVeces->setObjectName(QStringLiteral("oVeces"));
  oVeces->setRange(1, kMaxRepeticiones);
  oVeces->setValue(4);
  oPorVeces->setChecked(true);
  oFestivo = new QComboBox(this);
  oFestivo->setObjectName(QStringLiteral("oFestivo"));
  oFestivo->addItems({QString::fromUtf8("pasar al siguiente día laborable"), QStringLiteral("saltar la visita")});
  oLista = new QTreeWidget(this);
  oLista->setObjectName(QStringLiteral("oLista"));
  oLista->setRootIsDecorated(false);
  oLista->setHeaderLabels({QStringLiteral("Fecha"), QString::fromUtf8("Día"), QStringLiteral("Avisos")});
  oLista->header()->setStretchLastSection(true);
  oLista->setColumnWidth(0, 80);
  oLista->setColumnWidth(1, 90);
  oAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  // With no button auto-default, pressing Enter while editing oHasta does not press Aceptar.
  for (QPushButton* b : {oAceptar, oCancelar}) b->setAutoDefault(false);
  connect(oAceptar, &QPushButton::clicked, this, &TFrmRepetir::BtnAceptarClick);
  connect(oCancelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* oCadaFila = new QHBoxLayout;
  oCadaFila->addWidget(oCada);
  oCadaFila->addWidget(oUnidad, 1);
  auto* oFin = new QHBoxLayout;
  oFin->addWidget(oPorFecha);
  oFin->addWidget(oHasta);
  oFin->addSpacing(20);
  oFin->addWidget(oPorVeces);
  oFin->addWidget(oVeces);
  oFin->addStretch(1);
  auto* oForma = new QFormLayout;
  oForma->addRow(QStringLiteral("Cada:"), oCadaFila);
  oForma->addRow(oFin);
  oForma->addRow(QString::fromUtf8("Domingos y festivos:"), oFestivo);
  auto* oBotones = new QHBoxLayout;
  oBotones->addStretch(1);
  oBotones->addWidget(oAceptar);
  oBotones->addWidget(oCancelar);
  auto* oLayout = new QVBoxLayout(this);
  oLayout->setContentsMargins(15, 15, 15, 15);
  oLayout->addWidget(oEntrada);
  oLayout->addLayout(oForma);
  oLayout->addWidget(oLista, 1);
  oLayout->addLayout(oBotones);

  // The list follows every change of the rule.
  auto bCalcula = [this] { Calcula(); };
  connect(oCada, &QSpinBox::valueChanged, this, bCalcula);
  connect(oVeces, &QSpinBox::valueChanged, this, bCalcula);
  connect(oUnidad, &QComboBox::currentIndexChanged, this, bCalcula);
  connect(oFestivo, &QComboBox::currentIndexChanged, this, bCalcula);
  // Toggling one radio button untoggles the other, so this one signal covers switching in either
  // direction.
  connect(oPorFecha, &QRadioButton::toggled, this, bCalcula);
  // Typing a day switches the end to "by date". That toggle already recalculates, so Calcula may
  // run twice here.
  connect(oHasta, &QLineEdit::editingFinished, this, [this] {
    EDITFECHA(oHasta);
    if (!oHasta->text().trimmed().isEmpty()) oPorFecha->setChecked(true);
    Calcula();
  });
  ASPECTOFORM(this);
  Calcula();
}

TRepeticion TFrmRepetir::Regla() const {
  TRepeticion r;
  r.dInicio = dInicio_;
  r.nCada = oCada->value();
  r.nUnidad = static_cast<TRepiteUnidad>(oUnidad->currentIndex());
  if (oPorFecha->isChecked()) {
    // Only one end is filled: dHasta when ending by date, nVeces otherwise.
    r.dHasta = TEXTTODATE(oHasta->text().trimmed());
    // A day that is not one stops nothing: no day at all rather than for ever.
    if (!r.dHasta.isValid()) r.dHasta = dInicio_;
  } else {
    r.nVeces = oVeces->value();
  }
  // Index 1 means skip the visit; any other index moves it to the next working day.
  r.nFestivo = oFestivo->currentIndex() == 1 ? TRepiteFestivo::kSalta : TRepiteFestivo::kSiguiente;
  return r;
}

void TFrmRepetir::Calcula() {
  oLista->clear();
  aFechas.clear();
  if (!lValida) return;
  xb::Dataset* oFiesta = oJornel_->oDbfFiesta.get();
  // The holiday test captures the day view's holiday table as it is at this call.
  aFechas = REPITEFECHAS(Regla(), [oFiesta](const QDate& d) { return ESFESTIVO(oFiesta, DATETOJDN(d)); });
  // aAvisos is read by the same index as aFechas, one warning text per date.
  const std::vector<QString> aAvisos = REPITECONFLICTOS(oJornel_, nRecno_, aFechas);
  for (size_t i = 0; i < aFechas.size(); ++i) {
    const TRepiteFecha& f = aFechas[i];
    QString cAviso = aAvisos[i];
    // A visit moved off a holiday may land on the day of the next one.
    if (std::count_if(aFechas.begin(), aFechas.end(), [&f](const TRepiteFecha& o) { return o.dFecha == f.dFecha; }) > 1) {
      cAviso = QString::fromUtf8("Coincide con otra fecha de la repetición") +
               (cAviso.isEmpty() ? QString() : QLatin1Char('\n') + cAviso);
    }
    // A date differs from its planned one only when it was moved. The note says "domingo" when the
    // planned day was a Sunday and "festivo" otherwise.
    if (f.dFecha != f.dPrevista) {
      const QString cMovida = QStringLiteral("Movida desde el %1 (%2)")
                                  .arg(DTOC2(f.dPrevista), f.dPrevista.dayOfWeek() == 7 ? QStringLiteral("domingo")
                                                                                         : QStringLiteral("festivo"));
      cAviso = cAviso.isEmpty() ? cMovida : cMovida + QLatin1Char('\n') + cAviso;
    }
    // The cell joins the warning lines with "; ", while the tooltip keeps them one per line.
    auto* oItem = new QTreeWidgetItem(oLista, {DTOC2(f.dFecha), DIA(f.dFecha), cAviso.split(QLatin1Char('\n')).join(QStringLiteral("; "))});
    oItem->setToolTip(2, cAviso);
    // Only warnings from REPITECONFLICTOS colour the cell; coincidence and moved notes alone leave
    // it plain.
    if (!aAvisos[i].isEmpty()) oItem->setForeground(2, COLORCONFLICTO());
  }
}

void TFrmRepetir::BtnAceptarClick() {
  if (aFechas.empty()) {
    ERROR(QString::fromUtf8("No hay ninguna fecha en la que repetir la anotación"));
    return;
  }
  // When nothing was written the dialog stays open, so the user can change the rule and try again.
  nEscritas = REPITEGRABA(oJornel_, nRecno_, aFechas);
  if (nEscritas == 0) return;
  QString cAviso = nEscritas == 1 ? QString::fromUtf8("Se ha grabado 1 anotación")
                                  : QString::fromUtf8("Se han grabado %1 anotaciones").arg(nEscritas);
  // For example, 3 written of 4 dates gives "Se han grabado 3 anotaciones de 4".
  if (nEscritas < static_cast<int>(aFechas.size())) cAviso += QStringLiteral(" de %1").arg(aFechas.size());
  MSGAVISO(cAviso);
  // What was written stays written: accepting again would write it twice.
  accept();
}

int TFrmRepetir::exec() {
  TShowHook<TFrmRepetir>::Arm(this);
  return QDialog::exec();
}

void TFrmRepetir::SetShowHook(std::function<void(TFrmRepetir*)> bHook) {
  TShowHook<TFrmRepetir>::Set(std::move(bHook));
}
