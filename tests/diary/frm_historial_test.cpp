// "Historial de la entrada" and "Entradas borradas" over the history that the real
// write paths leave: the day view's commands (one entry and several), another seat's
// dataset, the deletion; the lines in the grid's words, the printout, and bringing a
// deleted entry back with its note, onto a slot another entry took meanwhile.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include "data/historial.h"
#include "data/historial_tabla.h"
#include "dataset/dataset.h"
#include "diary/frm_borradas.h"
#include "diary/frm_historial.h"
#include "diary/frm_jornel.h"
#include "diary_fixture.h"
#include "lib/config.h"
#include "lib/frm_preview.h"
#include "lib/show_hook.h"
#include "lib/date_input.h"
#include "diary/jornel_text.h"
#include "lib/prn_canvas.h"
#include "lib/qk_printer.h"
#include "lib/qk_prn.h"
#include "qt/browse.h"
#include "qt/browse_column.h"
#include "screens.h"

namespace {

using namespace dtest;

// The history on for the fixture's folder, written as user `ana` until told otherwise,
// its clock at 10:15 of the fixture's today.
struct ConHistoria {
  ConHistoria() {
    HISTUSUARIO("ana");
    HISTFIJAAHORA(DATETOJDN(FECHAHOY()), "101500");
    HISTINSTALA();
  }
  ~ConHistoria() {
    HISTDESINSTALA();
    HISTCIERRA();
    HISTFIJAAHORA(0, "");
  }
};

std::vector<QStringList> Filas(QTreeWidget* o) {
  std::vector<QStringList> out;
  for (int i = 0; i < o->topLevelItemCount(); ++i) {
    QStringList fila;
    for (int c = 0; c < o->columnCount(); ++c) fila << o->topLevelItem(i)->text(c);
    out.push_back(fila);
  }
  return out;
}

// The text a cell of the entry's row shows in the day view now.
QString Celda(TFrmJornel* page, uint32_t recno, TFrmJornel::TColumna col) {
  Ve(page, recno);
  const int row = page->oBrowse->CurrentRow();
  return page->oBrowse->CellInfo(row, col).text;
}

TEST(FrmHistorial, TheLinesOfRealWritesInTheGridsWords) {
  Diario d(QDate(2024, 3, 7));
  ConHistoria h;
  auto p = d.Abre();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p.pages.get()));
  ASSERT_EQ(Actual(p.page), kJueves7);
  const QString evento_antes = Celda(p.page, kJueves7, TFrmJornel::kColEvento);
  const QString hoy = DTOC2(FECHAHOY());

  // The state command on one entry, then on two at once (each its own line).
  p->SetSituacion("R");
  HISTUSUARIO("luis");
  p->oBrowse->ClearSelection();
  Ve(p.page, kJueves7SinGranja);
  p->oBrowse->ToggleSelected(kJueves7);
  ASSERT_EQ(p->Seleccion(), (std::vector<uint32_t>{kJueves7, kJueves7SinGranja}));
  p->SetSituacion("C");
  // Another seat's dataset moves the entry to another farm.
  HISTUSUARIO("marta");
  {
    OtroPuesto otro;
    otro.Cambia(kJueves7, "EVENTO", "BG");
  }
  p->oBrowse->Refresh();
  const QString evento_despues = Celda(p.page, kJueves7, TFrmJornel::kColEvento);
  ASSERT_NE(evento_antes, evento_despues);

  std::vector<QStringList> filas;
  QString entrada, titulo;
  // "&Imprimir" goes through the preview, which saves the pages as a PDF file.
  const QString pdf = QString::fromStdString(d.File("historial.pdf"));
  TShowHook<TFrmGuardaPdf>::Set([&](TFrmGuardaPdf* g) {
    g->selectFile(pdf);
    QMetaObject::invokeMethod(g, "accept");
  });
  TShowHook<TFrmPreview>::Set([&](TFrmPreview* v) {
    titulo = v->windowTitle();
    if (!qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) jtest::Shoot(v, "historial_preview.png");
    v->oPreview->oAccPdf->trigger();
    v->close();
  });
  TFrmHistorial::SetShowHook([&](TFrmHistorial* f) {
    filas = Filas(f->oLista);
    entrada = f->oEntrada->text();
    if (!qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) jtest::Shoot(f, "historial_entrada.png");
    f->oMnuImprimir->trigger();
    f->reject();
  });
  Ve(p.page, kJueves7);
  MNUHISTORIAL(p.page);
  TFrmHistorial::SetShowHook({});
  TShowHook<TFrmPreview>::Set({});
  TShowHook<TFrmGuardaPdf>::Set({});

  const QString pendiente = ESTADO(QStringLiteral(" "));
  const QString realizada = ESTADO(QStringLiteral("R"));
  const QString cancelada = ESTADO(QStringLiteral("C"));
  ASSERT_EQ(filas.size(), 3u);
  // Newest first: date, time, user, column, before, after.
  EXPECT_EQ(filas[0].mid(2), (QStringList{"marta", "Evento", evento_antes, evento_despues}))
      << filas[0].join('|').toStdString();
  EXPECT_EQ(filas[1].mid(2), (QStringList{"luis", "Estado", realizada, cancelada}));
  EXPECT_EQ(filas[2].mid(2), (QStringList{"ana", "Estado", pendiente, realizada}));
  for (const QStringList& f : filas) {
    EXPECT_EQ(f[0], hoy);
    EXPECT_EQ(f[1], "10:15");
  }
  EXPECT_TRUE(entrada.startsWith(QStringLiteral("07/03/24 09:00"))) << entrada.toStdString();

  EXPECT_EQ(titulo, "Historial de la entrada");
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    GTEST_SKIP() << "pdftotext (Debian poppler-utils) is needed to read the printout";
  }
  QProcess pdftotext;
  pdftotext.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
  for (const QString& t : {QString("Historial de la entrada"), entrada.left(17), QString("marta"), QString("luis"),
                           realizada, cancelada, QString::fromUtf8("Después")}) {
    EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
  }
}

// Lines as the window and the printout show them: whole entries on additions and
// deletions, codes named, marks and the note as "S", a write that did not happen
// said so.
TEST(FrmHistorial, RowsOfEveryKindOfLine) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  auto linea = [](THistClase clase, const char* campo, std::string antes, std::string despues, bool hecha = true) {
    THistLinea l;
    l.nFecha = DATETOJDN(QDate(2024, 3, 9));
    l.cHora = "101530";
    l.cUsuario = "ana";
    l.nClase = clase;
    l.cCampo = campo;
    l.cAntes = std::move(antes);
    l.cDespues = std::move(despues);
    l.lConfirmada = hecha;
    return l;
  };
  // A whole record: deletion flag, then the 13 fields at their widths.
  const std::string registro = " 20240307" "0900" "AB" "01" "01" " " " " " " " " "1234" "C" " " "    ";
  const std::vector<THistFila> filas = HISTFILAS(
      {linea(THistClase::kCambio, "FECHA", "20240307", "20240308"),
       linea(THistClase::kCambio, "PROTOCOLO", " ", "S", false),
       linea(THistClase::kCambio, "CONTROLA", "01", "02"),
       linea(THistClase::kBaja, "", registro, "")},
      p.page, DATETOJDN(QDate(2024, 3, 7)));
  ASSERT_EQ(filas.size(), 4u);
  EXPECT_EQ(filas[0].cFecha, "09/03/24");
  EXPECT_EQ(filas[0].cHora, "10:15");
  EXPECT_EQ(filas[0].cCampo, "Fecha");
  EXPECT_EQ(filas[0].cAntes, "07/03/24");
  EXPECT_EQ(filas[0].cDespues, "08/03/24");
  EXPECT_EQ(filas[1].cCampo, "Protocolo enviado (sin confirmar)");
  EXPECT_FALSE(filas[1].lConfirmada);
  EXPECT_EQ(filas[1].cAntes, "");
  EXPECT_EQ(filas[1].cDespues, "S");
  // The technician as the grid names him.
  p->oBrowse->Rows();
  EXPECT_EQ(filas[2].cAntes, Celda(p.page, kViernes1, TFrmJornel::kColTecnico));
  EXPECT_EQ(filas[3].cCampo, "Baja");
  EXPECT_TRUE(filas[3].lEntera);
  EXPECT_TRUE(filas[3].cAntes.startsWith(QStringLiteral("Fecha: 07/03/24; Hora: 09:00"))) << filas[3].cAntes.toStdString();
  EXPECT_EQ(filas[3].cDespues, "");

  // The printout: the column titles, each line, the unconfirmed one in italics.
  QPageLayout apaisada = TPrnCanvasLog::DefaultLayout();
  apaisada.setOrientation(QPageLayout::Landscape);
  TQkPrn prn(std::make_unique<TPrnCanvasLog>(apaisada));
  prn.lVentanas = false;
  ASSERT_TRUE(IMPRIMEHISTORIAL(prn, QStringLiteral("07/03/24 09:00 AB"), filas));
  const QString log = static_cast<TPrnCanvasLog&>(prn.Canvas()).aLog.join('\n');
  for (const char* t : {"Historial de la entrada", "07/03/24 09:00 AB", "Usuario", "Después",
                        "Protocolo enviado (sin confirmar)", "08/03/24", "Baja", "Fecha: 07/03/24",
                        "Número: 1.234"}) {
    EXPECT_TRUE(log.contains(QString::fromUtf8(t))) << t;
  }
  if (!qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) {
    const int orientacion = PRNORIENTACION(2);
    TQkPrn pdf;
    pdf.lVentanas = false;
    pdf.cPdf = jtest::ScreenFile("historial_impreso.pdf");
    EXPECT_TRUE(IMPRIMEHISTORIAL(pdf, QStringLiteral("07/03/24 09:00 AB  Hermanos"), filas)) << pdf.cError.toStdString();
    PRNORIENTACION(orientacion);
  }
}

// Delete an entry with a note through the day view, bring it back from the window:
// values and note as they were, the history lines of both, and the conflict mark when
// its slot was taken meanwhile.
TEST(FrmBorradas, RecoveredWithItsNoteOntoATakenSlot) {
  Diario d(QDate(2024, 3, 7));
  ConHistoria h;
  DaNota(kJueves7, 7, "Llevar las esponjas");
  std::map<std::string, std::string> antes;
  for (const char* f : {"FECHA", "HORA", "EVENTO", "TRABAJO", "CONTROLA", "ESTADO", "NUMERO", "TIPOINSEM", "NOTAS"}) {
    antes[f] = Campo("Jornel.dat", kJueves7, f);
  }
  auto p = d.Abre();
  Ve(p.page, kJueves7);
  {
    Respuestas r(QStringLiteral("&Si"));
    p->MnuBaja();
  }
  ASSERT_TRUE(Borrado("Jornel.dat", kJueves7));
  // Another seat books the same technician at that day and time meanwhile.
  uint32_t ocupa = 0;
  {
    OtroPuesto otro;
    ocupa = otro.Alta(QDate(2024, 3, 7), "0900", "CR", "01");
  }

  std::vector<QStringList> filas, despues;
  uint32_t nueva = 0;
  TFrmBorradas::SetShowHook([&](TFrmBorradas* f) {
    filas = Filas(f->oLista);
    if (!qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) jtest::Shoot(f, "entradas_borradas.png");
    ASSERT_TRUE(f->oRecuperar->isEnabled());
    f->oRecuperar->click();
    nueva = f->nRecuperada;
    despues = Filas(f->oLista);
    f->reject();
  });
  {
    Respuestas r;
    MNUENTRADASBORRADAS(p.page);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  }
  TFrmBorradas::SetShowHook({});

  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0][2], "ana");
  EXPECT_TRUE(filas[0][3].contains(QStringLiteral("07/03/24"))) << filas[0][3].toStdString();
  EXPECT_EQ(filas[0][4], "");
  ASSERT_EQ(despues.size(), 1u);
  EXPECT_EQ(despues[0][4], "Recuperada");
  ASSERT_NE(nueva, 0u);
  ASSERT_NE(nueva, ocupa);
  for (const auto& [f, v] : antes) EXPECT_EQ(Campo("Jornel.dat", nueva, f), v) << f;
  EXPECT_EQ(Actual(p.page), nueva);
  // Both entries at 09:00 for technician 01 carry the conflict mark.
  for (uint32_t r : {nueva, ocupa}) {
    Ve(p.page, r);
    EXPECT_TRUE(p->oBrowse->CellInfo(p->oBrowse->CurrentRow(), TFrmJornel::kColHora).mark.isValid()) << r;
  }
  // The recovered entry's history: its recovery on top.
  std::vector<QStringList> lineas;
  TFrmHistorial::SetShowHook([&](TFrmHistorial* f) {
    lineas = Filas(f->oLista);
    f->reject();
  });
  Ve(p.page, nueva);
  MNUHISTORIAL(p.page);
  TFrmHistorial::SetShowHook({});
  ASSERT_FALSE(lineas.empty());
  EXPECT_EQ(lineas[0][3], "Recuperada");
  EXPECT_TRUE(lineas[0][5].contains(QStringLiteral("Notas: S"))) << lineas[0][5].toStdString();
}

// A deletion that another window (or seat) brought back first: the second "&Recuperar"
// is refused with the data layer's message, and nothing is written twice.
TEST(FrmBorradas, ASecondRecoveryIsRefusedWithTheMessage) {
  Diario d(QDate(2024, 3, 7));
  ConHistoria h;
  auto p = d.Abre();
  Ve(p.page, kSabado2);
  {
    Respuestas r(QStringLiteral("&Si"));
    p->MnuBaja();
  }
  const uint32_t antes = Registros("Jornel.dat");
  TFrmBorradas primera(p.page);
  TFrmBorradas segunda(p.page);
  ASSERT_TRUE(primera.Busca());
  ASSERT_TRUE(segunda.Busca());
  ASSERT_EQ(segunda.oLista->topLevelItemCount(), 1);
  primera.BtnRecuperarClick();
  ASSERT_NE(primera.nRecuperada, 0u);
  Respuestas r;
  segunda.BtnRecuperarClick();
  ASSERT_EQ(r.texts().size(), 1);
  EXPECT_FALSE(r.texts().front().isEmpty());
  EXPECT_EQ(segunda.nRecuperada, 0u);
  EXPECT_LE(Registros("Jornel.dat"), antes + 1);
  // The list says so now, and offers nothing to bring back.
  EXPECT_EQ(Filas(segunda.oLista).at(0).at(4), "Recuperada");
  EXPECT_FALSE(segunda.oRecuperar->isEnabled());

  // A wrong date is told and the list stays.
  segunda.oDesde->setText(QStringLiteral("31/02/24"));
  EXPECT_FALSE(segunda.Busca());
  EXPECT_EQ(r.texts().size(), 2);
}

}  // namespace
