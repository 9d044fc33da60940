// Repeated visits written from the dialog over the fixture's diary: the days listed
// with their warnings before anything is written, the copies (pending, the note copied
// as a note of its own), and the later change of the repetition, which moves or
// deletes only the entries still pending and unchanged.
#include "diary/jornel_repeticion.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <set>

#include "data/file_dat.h"
#include "data/notes_store.h"
#include "diary/frm_jornel.h"
#include "diary/frm_repetir.h"
#include "diary_fixture.h"
#include "gestures.h"

namespace {

using namespace dtest;

void TablaRepeticiones() { Escribe("REPETICION", ESTRUCTURA("REPETICION"), {}); }

std::string Nota(uint32_t recno) {
  auto dbt = TDbt::Abre("Notas.dat", "Notas.ind");
  const std::string key = Campo("Jornel.dat", recno, "NOTAS");
  std::string text = dbt->Lee(key);
  dbt->Close();
  return text;
}

struct Dialogo {
  QStringList filas;
  int escritas = -1;
};

// Every week, three times, from Thursday 7 at 09:00 (technician 01, farm AB).
Dialogo Repite(TFrmJornel* page, uint32_t recno, const std::function<void(TFrmRepetir*)>& extra = {}) {
  Dialogo d;
  TFrmRepetir::SetShowHook([&](TFrmRepetir* f) {
    f->oUnidad->setCurrentIndex(1);
    f->oCada->setValue(1);
    f->oPorVeces->setChecked(true);
    f->oVeces->setValue(3);
    if (extra) extra(f);
    for (int i = 0; i < f->oLista->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* it = f->oLista->topLevelItem(i);
      d.filas << it->text(0) + " " + it->text(1) + " | " + it->text(2);
    }
    jtest::Pulsa(f->oAceptar);
    d.escritas = f->nEscritas;
    // Nothing written: the dialog stays open for another try.
    if (f->isVisible()) f->reject();
  });
  MNUREPETIR(page, recno);
  TFrmRepetir::SetShowHook({});
  return d;
}

TEST(JornelRepeticion, TheDaysWithTheirWarningsThenTheCopies) {
  Diario d(QDate(2024, 3, 6));
  TablaRepeticiones();
  DaNota(kJueves7, 1, "Llevar esponjas");
  {
    OtroPuesto otro;
    otro.Alta(QDate(2024, 3, 21), "0900", "CR", "01");  // the technician is busy then
  }
  auto p = d.Abre();
  Respuestas r;
  const uint32_t antes = Registros("Jornel.dat");
  const Dialogo v = Repite(p.page, kJueves7);
  EXPECT_EQ(v.filas, (QStringList{QString::fromUtf8("14/03/24 Jueves | "),
                                  QString::fromUtf8("21/03/24 Jueves | El técnico Luis Pérez Sanz tiene otra cita pendiente el "
                                                    "21/03/24 a las 09:00: CR  Cristina Rodríguez Fernández, 01  "
                                                    "Inseminación"),
                                  QString::fromUtf8("28/03/24 Jueves | ")}));
  EXPECT_EQ(v.escritas, 3);
  EXPECT_EQ(r.texts(), QStringList{"Se han grabado 3 anotaciones"});
  ASSERT_EQ(Registros("Jornel.dat"), antes + 3);
  const char* fechas[] = {"20240314", "20240321", "20240328"};
  std::set<std::string> claves{Campo("Jornel.dat", kJueves7, "NOTAS")};
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t rec = antes + 1 + i;
    SCOPED_TRACE(rec);
    EXPECT_EQ(Campo("Jornel.dat", rec, "FECHA"), fechas[i]);
    for (const char* campo : {"HORA", "EVENTO", "TRABAJO", "CONTROLA", "NUMERO"}) {
      EXPECT_EQ(Campo("Jornel.dat", rec, campo), Campo("Jornel.dat", kJueves7, campo)) << campo;
    }
    EXPECT_EQ(Campo("Jornel.dat", rec, "ESTADO"), "");
    // The note copied, under a number of its own.
    EXPECT_EQ(Nota(rec), "Llevar esponjas");
    EXPECT_TRUE(claves.insert(Campo("Jornel.dat", rec, "NOTAS")).second);
  }
  // The group: the three copies, the entry it was made from apart.
  const TRepiteGrupo g = REPITEGRUPO(p.page, antes + 2);
  EXPECT_NE(g.nGrupo, 0u);
  EXPECT_EQ(g.aPendientes, (std::vector<uint32_t>{antes + 1, antes + 2, antes + 3}));
  EXPECT_EQ(REPITEGRUPO(p.page, kJueves7).aPendientes, g.aPendientes);
  EXPECT_EQ(REPITEGRUPO(p.page, kLunes11).nGrupo, 0u);
}

TEST(JornelRepeticion, MovingAndDeletingLeaveDoneAndChangedEntriesAlone) {
  Diario d(QDate(2024, 3, 6));
  TablaRepeticiones();
  auto p = d.Abre();
  Respuestas r;
  const uint32_t antes = Registros("Jornel.dat");
  ASSERT_EQ(Repite(p.page, kJueves7).escritas, 3);
  const uint32_t hecha = antes + 1, cambiada = antes + 2, pendiente = antes + 3;
  {
    OtroPuesto otro;
    otro.Cambia(hecha, "ESTADO", "R");
    otro.Cambia(cambiada, "HORA", "1000");
  }
  TRepiteGrupo g = REPITEGRUPO(p.page, hecha);
  EXPECT_EQ(g.aPendientes, std::vector<uint32_t>{pendiente});
  EXPECT_EQ(g.nOtras, 2);
  EXPECT_EQ(REPITEMUEVE(p.page, g, 2), 1);
  EXPECT_EQ(Campo("Jornel.dat", pendiente, "FECHA"), "20240330");
  EXPECT_EQ(Campo("Jornel.dat", hecha, "FECHA"), "20240314");
  EXPECT_EQ(Campo("Jornel.dat", cambiada, "FECHA"), "20240321");
  // Moved by the repetition, it is still one of its unchanged entries.
  g = REPITEGRUPO(p.page, hecha);
  EXPECT_EQ(g.aPendientes, std::vector<uint32_t>{pendiente});
  EXPECT_EQ(REPITEBORRA(p.page, g), 1);
  EXPECT_TRUE(Borrado("Jornel.dat", pendiente));
  EXPECT_FALSE(Borrado("Jornel.dat", hecha));
  EXPECT_FALSE(Borrado("Jornel.dat", cambiada));
  EXPECT_FALSE(Borrado("Jornel.dat", kJueves7));
  EXPECT_TRUE(REPITEGRUPO(p.page, hecha).aPendientes.empty());
}

TEST(JornelRepeticion, SundaysAndHolidaysMovedOrSkippedAndNothingWithoutTheTable) {
  Diario d(QDate(2024, 3, 6));
  auto p = d.Abre();
  Respuestas r;
  // Daily from Thursday 7: Friday 8 is a non-working holiday, then Saturday, Sunday.
  auto diario = [](int festivo) {
    return [festivo](TFrmRepetir* f) {
      f->oUnidad->setCurrentIndex(0);
      f->oVeces->setValue(3);
      f->oFestivo->setCurrentIndex(festivo);
    };
  };
  const uint32_t antes = Registros("Jornel.dat");
  Dialogo v = Repite(p.page, kJueves7, diario(0));
  EXPECT_EQ(v.filas, (QStringList{QString::fromUtf8("09/03/24 Sábado | Movida desde el 08/03/24 (festivo); "
                                                    "Coincide con otra fecha de la repetición"),
                                  QString::fromUtf8("09/03/24 Sábado | Coincide con otra fecha de la repetición"),
                                  QString::fromUtf8("11/03/24 Lunes | Movida desde el 10/03/24 (domingo)")}));
  // Without the repetitions' table nothing is written, and the user is told how to
  // make it.
  EXPECT_EQ(v.escritas, 0);
  EXPECT_EQ(Registros("Jornel.dat"), antes);
  ASSERT_FALSE(r.texts().isEmpty());
  EXPECT_TRUE(r.texts().front().contains("Repite.dat")) << r.texts().front().toStdString();
  v = Repite(p.page, kJueves7, diario(1));
  EXPECT_EQ(v.filas, QStringList{QString::fromUtf8("09/03/24 Sábado | ")});
}

}  // namespace
