// The marks of entries that need a second look, read from the day view's rows as the
// grid paints them: the sign in the time cell and the row's tooltip.
#include <gtest/gtest.h>

#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "diary/jornel_colors.h"
#include "diary/jornel_text.h"
#include "diary_fixture.h"
#include "qt/browse.h"

namespace {

using namespace dtest;

struct Nueva {
  const char* nombre;
  QDate dia;
  const char* hora;
  const char* evento;
  const char* tecnico;
  const char* estado;
};

TBrowseCell Hora(TFrmJornel* page, uint32_t recno) {
  for (const TBrowseRow& r : page->oBrowse->Rows()) {
    if (r.recno == recno) return r.cells[TFrmJornel::kColHora];
  }
  ADD_FAILURE() << "record " << recno << " is not on the screen";
  return {};
}

TEST(JornelConflictos, MarksAndTooltipsByCase) {
  Diario d(QDate(2024, 3, 6));
  std::map<std::string, uint32_t> rec = {
      {"jueves 09:00 AB tec 01", kJueves7},      {"jueves 11:00 sin granja tec 01 R", kJueves7SinGranja},
      {"festivo 08", kFestivo8},                 {"sabado 02", kSabado2},
      {"feria 12 R", kFeria12},                  {"codigo desconocido 17", kDomingo17},
  };
  {
    OtroPuesto otro;
    const Nueva nuevas[] = {
        {"doble jueves 09:00 BG tec 01", QDate(2024, 3, 7), "0900", "BG", "01", " "},
        {"mismo tecnico 09:30", QDate(2024, 3, 7), "0930", "CR", "01", " "},
        {"otro tecnico 09:00", QDate(2024, 3, 7), "0900", "CR", "02", " "},
        {"hecha 11:00 tec 01", QDate(2024, 3, 7), "1100", "BG", "01", "R"},
        {"pendiente 16:00 tec 02", QDate(2024, 3, 7), "1600", "AB", "02", " "},
        {"hecha 16:00 tec 02", QDate(2024, 3, 7), "1600", "BG", "02", "R"},
        {"ganaderia de baja", QDate(2024, 3, 7), "1400", "PA", "02", " "},
        {"baja hecha", QDate(2024, 3, 7), "1500", "PA", "02", "R"},
        {"festivo hecha", QDate(2024, 3, 8), "1000", "AB", "02", "R"},
        {"feria pendiente", QDate(2024, 3, 12), "1200", "BG", "02", " "},
        {"sin hora tec 01", QDate(2024, 3, 7), "    ", "AB", "01", " "},
        {"sin hora tec 01 bis", QDate(2024, 3, 7), "    ", "BG", "01", " "},
    };
    for (const Nueva& n : nuevas) {
      rec[n.nombre] = otro.Alta(n.dia, n.hora, n.evento, n.tecnico, n.estado, 0, "02");
    }
  }
  auto p = d.Abre(900, 700);
  Ve(p.page, kSabado2);
  p->oBrowse->SetCurrentAsTop();

  struct Caso {
    const char* nombre;
    const char* tooltip;  // "" for no mark
  };
  const Caso casos[] = {
      {"jueves 09:00 AB tec 01",
       "El técnico Luis Pérez Sanz tiene otra cita pendiente el 07/03/24 a las 09:00: BG  Ganados Blanco García S.L., 02  Ecografías"},
      {"doble jueves 09:00 BG tec 01",
       "El técnico Luis Pérez Sanz tiene otra cita pendiente el 07/03/24 a las 09:00: AB  Hermanos Alonso Benito S.C., 01  Inseminación"},
      {"mismo tecnico 09:30", ""},
      {"otro tecnico 09:00", ""},
      {"jueves 11:00 sin granja tec 01 R", ""},
      {"hecha 11:00 tec 01", ""},
      {"pendiente 16:00 tec 02", ""},
      {"hecha 16:00 tec 02", ""},
      {"sin hora tec 01", ""},
      {"sin hora tec 01 bis", ""},
      {"festivo 08", "Día festivo: Fiesta local"},
      {"festivo hecha", ""},
      {"sabado 02", ""},
      {"feria 12 R", ""},
      {"feria pendiente", ""},
      {"ganaderia de baja", "Ganadería de baja: PA  Pedro Antón Gallego (baja el 30/06/11)"},
      {"baja hecha", ""},
      {"codigo desconocido 17", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const TBrowseCell cell = Hora(p.page, rec.at(c.nombre));
    EXPECT_EQ(cell.tooltip, QString::fromUtf8(c.tooltip));
    EXPECT_EQ(cell.mark.isValid(), c.tooltip[0] != '\0');
    if (cell.mark.isValid()) {
      EXPECT_EQ(cell.mark, COLORCONFLICTO());
    }
  }
  // The row's tooltip is the time cell's.
  const std::vector<TBrowseRow> rows = p->oBrowse->Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(p->oBrowse->RowToolTip(static_cast<int>(i)),
              rows[i].cells[TFrmJornel::kColHora].tooltip);
  }
}

// The double booking names the technician as the office knows him: by name, with the
// code as well while another technician bears the same name, by code when no record
// names him.
TEST(JornelConflictos, TheTechnicianIsNamedByNameOrByCode) {
  Diario d(QDate(2024, 3, 6));
  uint32_t rec01 = 0, rec07 = 0;
  {
    OtroPuesto otro;
    rec01 = otro.Alta(QDate(2024, 3, 13), "1000", "AB", "01", " ", 0, "02");
    otro.Alta(QDate(2024, 3, 13), "1000", "BG", "01", " ", 0, "02");
    rec07 = otro.Alta(QDate(2024, 3, 13), "1200", "AB", "07", " ", 0, "02");
    otro.Alta(QDate(2024, 3, 13), "1200", "BG", "07", " ", 0, "02");
  }
  auto p = d.Abre(900, 700);
  Ve(p.page, rec01);
  const char* kOtra = " tiene otra cita pendiente el 13/03/24 a las %1: BG  Ganados Blanco García S.L., 02  Ecografías";
  auto tooltip = [&](const char* tecnico, const char* hora) {
    return QString::fromUtf8("El técnico ") + QString::fromUtf8(tecnico) +
           QString::fromUtf8(kOtra).arg(QString::fromUtf8(hora));
  };
  EXPECT_EQ(Hora(p.page, rec01).tooltip, tooltip("Luis Pérez Sanz", "10:00"));
  EXPECT_EQ(Hora(p.page, rec07).tooltip, tooltip("07", "12:00"));

  // A second technician of the same name.
  xb::Dataset& vet = *p->oDbfControlador;
  vet.AddNew();
  vet.FieldPut("CODIGO", xb::Value::Char("03"));
  vet.FieldPut("NOMBRE", xb::Value::Char("Luis P\xE9rez Sanz"));
  ASSERT_TRUE(vet.Update());
  EXPECT_EQ(Hora(p.page, rec01).tooltip, tooltip("Luis Pérez Sanz (01)", "10:00"));
}

// A visit booked after the farm left, under a code no active farm holds: the last
// farm to leave with that code is named. Once a new farm holds the code on that day,
// the entry is that farm's and carries no mark.
TEST(JornelConflictos, RetiredFarmBookedAfterItLeft) {
  Diario d(QDate(2024, 3, 6));
  uint32_t recno = 0;
  {
    OtroPuesto otro;
    recno = otro.Alta(QDate(2024, 3, 6), "1000", "PA", "01", " ", 0, "02");
  }
  auto p = d.Abre();
  Ve(p.page, recno);
  EXPECT_EQ(Hora(p.page, recno).tooltip,
            QString::fromUtf8("Ganadería de baja: PA  Pedro Antón Gallego (baja el 30/06/11)"));

  xb::Dataset& farms = *p->oDbfGanaderia;
  farms.AddNew();
  farms.FieldPut("SIGLA", xb::Value::Char("PA"));
  farms.FieldPut("GANADERO", xb::Value::Char("Nueva"));
  farms.FieldPut("ALTA", xb::Value::Date(DATETOJDN(QDate(2020, 1, 1))));
  ASSERT_TRUE(farms.Update());
  EXPECT_EQ(Hora(p.page, recno).tooltip, QString());
}

}  // namespace
