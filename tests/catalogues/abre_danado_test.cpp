// Damaged files met by the catalogue windows and the other-code dialogs as they open
// their tables: a damaged index file is named and built again on "&Si" (the window
// then shows its rows), "&No" writes nothing, and a damaged table is named and never
// written.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "catalogo_fixture.h"
#include "damage.h"
#include "catalogues/frm_lee_codigo.h"
#include "catalogues/frm_lee_tecnico.h"
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_trabajos.h"
#include "lib/lee_codigos.h"
#include "lib/open_forms.h"
#include "otro_codigo_fixture.h"
#include "qt/browse.h"

namespace {

// Which window or dialog a case opens.
enum Ventana { kTrabajos, kGanaderias, kOtroTecnico };

// Where the damage goes (`file`) and which table and index are checked afterwards. The message
// must name `label` and `file`.
struct Caso {
  const char* what;
  Ventana window;
  const char* file;      // damaged
  bool index;            // an index file (else the table)
  const char* table;     // its table
  const char* index_of;  // the table's index file
  const char* label;
};

// The table cases only run answered "&Si", since no question is asked for them.
const Caso kCasos[] = {
    {"jobs list, index", kTrabajos, "Trabajo.ind", true, "Trabajo.dat", "Trabajo.ind", "Trabajos"},
    {"jobs list, table", kTrabajos, "Trabajo.dat", false, "Trabajo.dat", "Trabajo.ind", "Trabajos"},
    {"farms view, index", kGanaderias, "ganaderi.ind", true, "Ganaderi.dat", "ganaderi.ind",
     "Ganaderías"},
    {"another technician, index", kOtroTecnico, "controla.ind", true, "CONTROLA.DAT", "controla.ind",
     "Técnicos"},
    {"another technician, table", kOtroTecnico, "CONTROLA.DAT", false, "CONTROLA.DAT",
     "controla.ind", "Técnicos"},
};

// Byte 15 must exist in an index file and a table must be longer than 10 bytes. Otherwise the
// write or `resize` fails.
void Dana(const Caso& c) {
  std::string b = jtest::FileBytes(c.file);
  if (c.index) {
    b[15] = 0;  // the signature
  } else {
    b.resize(b.size() - 10);  // cut short
  }
  jtest::WriteFileBytes(c.file, b);
}

TEST(CatalogueDamage, WindowsAndDialogsAnsweredSiAndNo) {
  for (const Caso& c : kCasos) {
    for (const bool si : {true, false}) {
      if (!c.index && !si) continue;  // nothing is asked
      SCOPED_TRACE(std::string(c.what) + (si ? ", Si" : ", No"));
      // A fresh fixture per round, so one round's damage or rebuilt index never reaches the next.
      // The technician dialog gets `Catalogos`; the windows get `Datos`.
      std::unique_ptr<ctest::Datos> datos;
      std::unique_ptr<ctest::Catalogos> catalogos;
      if (c.window == kOtroTecnico) {
        catalogos = std::make_unique<ctest::Catalogos>();
      } else {
        datos = std::make_unique<ctest::Datos>();
      }
      Dana(c);
      // Taken after the damage, so comparing them later shows what the opening itself wrote.
      const std::string table_before = jtest::FileBytes(c.table), index_before = jtest::FileBytes(c.index_of);
      ctest::Mensajes answers(si ? QStringLiteral("&Si") : QStringLiteral("&No"));
      bool opened = false;
      switch (c.window) {
        case kTrabajos: {
          TFrmVarTrabajos* w = MNUVARTRABAJOS(nullptr);
          ASSERT_NE(w, nullptr);
          // When the jobs window opened, it shows the fixture's three jobs.
          opened = w->oDbf->active();
          if (opened) {
            EXPECT_EQ(w->oBrowse->Rows().size(), 3);
          }
          break;
        }
        case kGanaderias:
          ASSERT_NE(MNUVARGANADERIA(nullptr), nullptr);
          // The farms view is judged open when its index holds no fault any more.
          opened = jtest::IndexFaults(c.table, c.index_of).empty();
          break;
        case kOtroTecnico:
          // The hook reads whether the dialog's table opened and closes the dialog at once, so
          // `LEEOTROTECNICO` returns. Clearing it after keeps later dialogs from being closed.
          TFrmLeeTecnico::SetShowHook([&](TFrmLeeTecnico* f) {
            opened = f->Abierta();
            f->done(-1);
          });
          LEEOTROTECNICO(nullptr);
          TFrmLeeTecnico::SetShowHook({});
          break;
      }
      // Deletes the windows while this round's fixture, and its working directory, still exist.
      for (QWidget* w : OPENFORMS()) delete w;

      // Exactly one message per round, whatever the answer.
      ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join(" | ").toStdString();
      const QString text = answers.texts().first();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.label))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.file), Qt::CaseInsensitive)) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8("dañado"))) << text.toStdString();
      EXPECT_EQ(text.contains(QString::fromUtf8("¿Desea regenerarlo ahora?")), c.index);
      EXPECT_EQ(jtest::FileBytes(c.table), table_before) << "the table is never written";
      // Only "&Si" on a damaged index writes anything: the rebuilt index must then have no faults.
      // Every other case must leave the index as it was.
      if (c.index && si) {
        EXPECT_TRUE(opened);
        EXPECT_EQ(jtest::IndexFaults(c.table, c.index_of), std::vector<std::string>{});
      } else {
        EXPECT_FALSE(opened);
        EXPECT_EQ(jtest::FileBytes(c.index_of), index_before);
      }
    }
  }
}

}  // namespace
