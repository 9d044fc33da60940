// The day view as it opens: its tables, where the cursor lands, the header, the texts
// that stand for codes, and a page over a folder without the catalogue tables.
#include "diary/frm_jornel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <filesystem>

#include "diary/jornel_text.h"
#include "diary_fixture.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

using namespace dtest;

// Where the cursor lands for each "today": today's first entry, or the first of the
// next day that has entries, or past the end.
TEST(FrmJornel, CursorLandsOnTodayOrTheNextDayWithEntries) {
  struct Case {
    QDate hoy;
    uint32_t expected;
  };
  const Case cases[] = {
      {QDate(2024, 3, 7), kJueves7},          // today has two entries: the first
      {QDate(2024, 3, 6), kJueves7},          // nothing today: the next day's first
      {QDate(2024, 3, 4), kLunes4Evento},     // 08:30 before 12:00
      {QDate(2024, 3, 3), kLunes4Evento},     // a Sunday without entries
      {QDate(2024, 2, 1), kViernes1},         // before everything
      {QDate(2024, 3, 19), 0},                // after everything: past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hoy.toString(Qt::ISODate).toStdString());
    Diario d(c.hoy);
    auto p = d.Abre();
    EXPECT_EQ(Actual(p.page), c.expected);
    const int row = p->oBrowse->CurrentRow();
    if (c.expected == 0) {
      EXPECT_EQ(row, -1);
      EXPECT_TRUE(p->oFiesta->text().isEmpty());
    } else {
      // A record found by a seek is shown as the top row.
      EXPECT_EQ(row, 0);
      EXPECT_EQ(p->oBrowse->Rows().at(0).recno, c.expected);
    }
  }
}

TEST(FrmJornel, OpensTheSevenTablesSharedWithTheirOrders) {
  Diario d;
  auto p = d.Abre();
  struct Case {
    xb::Dataset* ds;
    const char* order;
    bool reuse;
  };
  const Case cases[] = {
      {p->oDbfJornel.get(), "FECHA", true},       {p->oDbfTrabajo.get(), "CODIGO", true},
      {p->oDbfControlador.get(), "CODIGO", false}, {p->oDbfGanaderia.get(), "SIGLA", true},
      {p->oDbfGanBaja.get(), "SIGLA", true},       {p->oDbfEvento.get(), "CODIGO", true},
      {p->oDbfFiesta.get(), "FECHA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ds->table);
    EXPECT_TRUE(c.ds->active());
    EXPECT_EQ(c.ds->process, "GENERAL");
    EXPECT_EQ(c.ds->OrderName(), c.order);
    EXPECT_EQ(c.ds->reuse_deleted, c.reuse);
    EXPECT_EQ(c.ds->dbf()->mode(), xb::OpenMode::kShared);
  }
  // A second page on the same folder opens them too: nothing is held exclusively.
  auto q = d.Abre();
  EXPECT_TRUE(q->oDbfJornel->active());
  EXPECT_TRUE(q->oDbfControlador->active());
}

TEST(FrmJornel, HeaderShowsTodaysLongDate) {
  const std::pair<QDate, const char*> cases[] = {
      {QDate(2007, 3, 5), "Lunes, 5 de Marzo de 2007"},
      {QDate(2024, 9, 18), "Miércoles, 18 de Septiembre de 2024"},
      {QDate(2023, 12, 31), "Domingo, 31 de Diciembre de 2023"},
  };
  for (const auto& [hoy, text] : cases) {
    EXPECT_EQ(TFrmJornel::FechaLarga(hoy), QString::fromUtf8(text));
  }
  Diario d(QDate(2024, 3, 6));
  auto p = d.Abre();
  EXPECT_EQ(p->oHoy->text(), QString::fromUtf8("Miércoles, 6 de Marzo de 2024"));
  EXPECT_TRUE(p->oHoy->font().bold());
  EXPECT_EQ(p->oHoy->geometry(), QRect(10, 4, 270, 17));
  EXPECT_EQ(p->oPanel1->height(), 25);
  EXPECT_TRUE(p->oFiesta->alignment() & Qt::AlignRight);
}

// The texts the grid shows for the stored values; what is stored is left as it is.
TEST(FrmJornel, DisplayHooksShowCodesByName) {
  Diario d(QDate(2024, 3, 1));
  auto p = d.Abre();
  struct Case {
    uint32_t recno;
    const char* field;
    const char* shown;
  };
  const Case cases[] = {
      {kJueves7, "TxtFecha", "07/03/24"},
      {kJueves7, "HORA", "09:00"},
      {kJueves7, "NUMERO", "1.234"},
      {kViernes1, "NUMERO", "10"},
      {kSabado2, "NUMERO", ""},
      {kJueves7, "EVENTO", "AB  Hermanos Alonso Benito S.C."},
      {kLunes4Evento, "EVENTO", "10  Reunión técnica"},
      {kDomingo17, "EVENTO", "ZZ"},  // neither a farm nor an event
      {kJueves7SinGranja, "EVENTO", ""},
      {kJueves7, "TRABAJO", "01  Inseminación"},
      {kFeria12, "TRABAJO", "03  Control lechero"},
      {kJueves7, "CONTROLA", "01  Luis Pérez Sanz"},
      {kFeria12, "CONTROLA", "ZZ"},
      {kJueves7, "ESTADO", "Pendiente"},
      {kViernes1, "ESTADO", "Realizado"},
      {kLunes4Evento, "ESTADO", "Cancelado"},
      {kLunes4Traspasada, "ESTADO", "Traspasado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.recno) + " " + c.field);
    p->oDbfJornel->GoTo(c.recno);
    EXPECT_EQ(BrowseFieldText(*p->oDbfJornel, c.field), QString::fromUtf8(c.shown));
  }
  p->oDbfJornel->GoTo(kJueves7);
  EXPECT_EQ(p->oDbfJornel->FieldGet("EVENTO").str, "AB");
  EXPECT_EQ(p->oDbfJornel->FieldGet("HORA").str, "0900");
  EXPECT_EQ(p->oDbfJornel->FieldGet("ESTADO").str, " ");
  EXPECT_EQ(p->oDbfJornel->FieldGet("NUMERO").num, 1234);
}

TEST(FrmJornel, FarmAndHolidayHooks) {
  Diario d;
  auto p = d.Abre();
  xb::Dataset& farms = *p->oDbfGanaderia;
  ASSERT_TRUE(farms.Seek("AB"));
  EXPECT_EQ(BrowseFieldText(farms, "ALTA"), "14/03/95");
  EXPECT_EQ(BrowseFieldText(farms, "CONTROLADO"), QString::fromUtf8("01  Luis Pérez Sanz"));
  ASSERT_TRUE(farms.Seek("CR"));
  EXPECT_EQ(BrowseFieldText(farms, "CONTROLADO"), "09");  // no such technician
  xb::Dataset& retired = *p->oDbfGanBaja;
  ASSERT_TRUE(retired.Seek("PA"));
  EXPECT_EQ(BrowseFieldText(retired, "ALTA"), "12/02/96");
  EXPECT_EQ(BrowseFieldText(retired, "BAJA"), "30/06/11");

  // Holidays are written as texts: the date as typed, "S..." as a non-working day.
  struct Case {
    const char* fecha;
    const char* festivo;
    int32_t jdn;
    const char* stored;
  };
  const Case cases[] = {
      {"1/5/24", "Si", xb::JdnFromYmd(2024, 5, 1), "S"},
      {"15-08-2024", "no", xb::JdnFromYmd(2024, 8, 15), " "},
      {"", "S", 0, "S"},
      {"31/02/24", "", 0, " "},
  };
  xb::Dataset& fiestas = *p->oDbfFiesta;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fecha);
    fiestas.AddNew();
    fiestas.FieldPut("FECHA", xb::Value::Char(c.fecha));
    fiestas.FieldPut("NOMBRE", xb::Value::Char("Nueva"));
    fiestas.FieldPut("FESTIVO", xb::Value::Char(c.festivo));
    ASSERT_TRUE(fiestas.Update());
    EXPECT_EQ(fiestas.FieldGet("FECHA").jdn, c.jdn);
    EXPECT_EQ(fiestas.FieldGet("FESTIVO").str, c.stored);
  }
}

// Before the first import there are no farms, retired farms or technicians: the page
// opens all the same and names those codes bare.
TEST(FrmJornel, MissingCatalogueTablesLeaveTheirDatasetsClosed) {
  Diario d(QDate(2024, 3, 7));
  for (const char* f : {"Ganaderi.dat", "ganaderi.ind", "GanBaja.dat", "ganBaja.ind",
                        "Controla.dat", "Controla.ind"}) {
    ASSERT_TRUE(std::filesystem::remove(f)) << f;
  }
  auto p = d.Abre();
  EXPECT_TRUE(p->oDbfJornel->active());
  EXPECT_FALSE(p->oDbfGanaderia->active());
  EXPECT_FALSE(p->oDbfGanBaja->active());
  EXPECT_FALSE(p->oDbfControlador->active());
  EXPECT_EQ(Actual(p.page), kJueves7);
  const TBrowseRow row = p->oBrowse->Rows().at(0);
  EXPECT_EQ(row.cells[TFrmJornel::kColEvento].text, "AB");
  EXPECT_EQ(row.cells[TFrmJornel::kColTecnico].text, "01");
  EXPECT_EQ(row.cells[TFrmJornel::kColTrabajo].text, QString::fromUtf8("01  Inseminación"));
  p->oDbfJornel->GoTo(kLunes4Evento);
  EXPECT_EQ(BrowseFieldText(*p->oDbfJornel, "EVENTO"), QString::fromUtf8("10  Reunión técnica"));
}

// An empty folder: the page comes up with an empty grid, and every command is a
// harmless no-op.
TEST(FrmJornel, NoTablesAtAll) {
  Diario d(QDate(2024, 3, 7), true, false);
  auto p = d.Abre();
  EXPECT_FALSE(p->oDbfJornel->active());
  EXPECT_TRUE(p->oBrowse->Rows().empty());
  Respuestas r;
  p->MnuBaja();
  p->SetSituacion("R");
  p->SetEnvio(1);
  p->SetFiltro();
  p->MuestraParcial("S");
  p->HoyClick();
  EXPECT_TRUE(r.texts().isEmpty());
}

TEST(FrmJornel, CtrlF4LeavesThePageOpen) {
  Diario d;
  auto p = d.Abre();
  EXPECT_FALSE(p->CanCloseByKey());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
  QApplication::sendEvent(p.page, &key);
  QApplication::processEvents();
  EXPECT_TRUE(p->lOpen);
  EXPECT_EQ(p.pages->count(), 1);
}

TEST(JornelText, Conversions) {
  const std::pair<double, const char*> numbers[] = {
      {0, ""}, {7, "7"}, {999, "999"}, {1000, "1.000"}, {1234, "1.234"},
      {9999, "9.999"}, {1234567, "1.234.567"}, {-1234, "-1.234"}};
  for (const auto& [n, text] : numbers) EXPECT_EQ(NUMEROJORNEL(n), text) << n;
  EXPECT_EQ(DATETODTOS(QDate(2024, 3, 5)), "20240305");
  EXPECT_EQ(DATETODTOS(QDate()), "        ");
  EXPECT_EQ(JDNTODATE(DATETOJDN(QDate(1999, 12, 31))), QDate(1999, 12, 31));
  EXPECT_FALSE(JDNTODATE(0).isValid());
}

}  // namespace
