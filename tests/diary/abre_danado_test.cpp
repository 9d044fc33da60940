// Damaged files met by the day view and the entry editor as they open their tables: a
// damaged index file is named and can be built again at once ("&Si"), after which the
// diary shows as ever; "&No" writes nothing. A damaged table is named and never written.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "data/frm_make_files.h"
#include "data/frm_var_reindex.h"
#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/frm_notas.h"
#include "diary_fixture.h"
#include "engine/dbf_table.h"
#include "damage.h"
#include "lib/qk_msg.h"
#include "screens.h"

namespace {

using namespace dtest;

uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// The root page of the first tag of an index file.
size_t PrimeraRaiz(const std::string& cdx) {
  for (size_t at = 1024; at + 1024 <= cdx.size(); at += 512) {
    if (cdx[at + 512] != '\0' && static_cast<uint8_t>(cdx[at + 14]) == 0x60) return U32(cdx, at);
  }
  return 0;
}

// Record i (1-based) of a table: where its field at `offset` begins.
size_t Campo(const std::string& dbf, uint32_t recno, size_t offset) {
  const size_t header = static_cast<uint8_t>(dbf[8]) | static_cast<uint8_t>(dbf[9]) << 8;
  const size_t length = static_cast<uint8_t>(dbf[10]) | static_cast<uint8_t>(dbf[11]) << 8;
  return header + (recno - 1) * length + offset;
}

struct Caso {
  const char* what;
  const char* file;  // the file damaged
  std::function<void(std::string*)> damage;
  bool index;        // an index file is at fault (else the table itself)
  const char* label;
  const char* named;  // the file the message names
};

const Caso kCasos[] = {
    {"diary index: wrong signature", "Jornel.ind", [](std::string* b) { (*b)[15] = 0; }, true,
     "Jornel", "Jornel.ind"},
    {"diary index: bad root page",
     "Jornel.ind", [](std::string* b) { b->replace(PrimeraRaiz(*b), 512, std::string(512, 'Z')); },
     true, "Jornel", "Jornel.ind"},
    {"diary index: a key that does not match its record (the table changed behind it)",
     "Jornel.dat", [](std::string* b) { b->replace(Campo(*b, kLunes18, 1), 8, "20240101"); },
     true, "Jornel", "Jornel.ind"},
    {"job catalogue index: wrong signature", "Trabajo.ind", [](std::string* b) { (*b)[15] = 9; },
     true, "Trabajos", "Trabajo.ind"},
    {"farm catalogue index: bad root page",
     "ganaderi.ind", [](std::string* b) { b->replace(PrimeraRaiz(*b), 12, std::string(12, '\xFF')); },
     true, "Ganaderías", "ganaderi.ind"},
    {"diary table cut short", "Jornel.dat", [](std::string* b) { b->resize(b->size() - 30); },
     false, "Jornel", "Jornel.dat"},
    {"diary table: header counts more records than the file holds",
     "Jornel.dat", [](std::string* b) { (*b)[4] = static_cast<char>((*b)[4] + 2); }, false,
     "Jornel", "Jornel.dat"},
    {"technician table: header disagrees with the file size",
     "Controla.dat", [](std::string* b) { (*b)[5] = 1; }, false, "Técnicos", "Controla.dat"},
};

xb::Dataset* Tabla(TFrmJornel* page, const std::string& file) {
  for (xb::Dataset* d : {page->oDbfJornel.get(), page->oDbfTrabajo.get(), page->oDbfControlador.get(),
                         page->oDbfGanaderia.get(), page->oDbfGanBaja.get(), page->oDbfEvento.get(),
                         page->oDbfFiesta.get()}) {
    if (QString::fromStdString(d->table).section('.', 0, 0).compare(
            QString::fromStdString(file).section('.', 0, 0), Qt::CaseInsensitive) == 0) {
      return d;
    }
  }
  return nullptr;
}

std::string TablaDe(const std::string& index) {
  return QString::fromStdString(index).section('.', 0, 0).toStdString() + ".dat";
}

TEST(DiaryDamage, EachCaseAnsweredSiAndNo) {
  std::vector<uint32_t> sound;
  {
    Diario d;
    sound = Lista(d.Abre().page);
  }
  ASSERT_EQ(sound.size(), size_t{kEntradas});
  for (const Caso& c : kCasos) {
    for (const bool si : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (si ? ", Si" : ", No"));
      Diario d;
      std::string bytes = jtest::FileBytes(c.file);
      c.damage(&bytes);
      jtest::WriteFileBytes(c.file, bytes);
      const std::string table = c.index ? TablaDe(c.named) : c.named;
      const std::string index = c.index ? c.named : std::string();
      const std::string table_before = jtest::FileBytes(table);
      const std::string index_before = c.index ? jtest::FileBytes(index) : std::string();
      int repaints = 0;
      QString caption;
      TFrmMakeFiles::SetRepaintHook([&](TFrmMakeFiles* f) {
        ++repaints;
        caption = f->windowTitle();
      });
      Respuestas answers(si ? QStringLiteral("&Si") : QStringLiteral("&No"));
      auto p = d.Abre();
      TFrmMakeFiles::SetRepaintHook({});

      ASSERT_GE(answers.texts().size(), 1);
      const QString text = answers.texts().first();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.label))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromStdString(c.named), Qt::CaseInsensitive))
          << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8("dañado"))) << text.toStdString();
      xb::Dataset* ds = Tabla(p.page, table);
      ASSERT_NE(ds, nullptr);
      if (!c.index) {
        // Told once, asked nothing, written nothing, whatever the answer.
        EXPECT_EQ(answers.texts().size(), 1);
        EXPECT_FALSE(text.contains(QStringLiteral("?")));
        EXPECT_EQ(repaints, 0);
        EXPECT_FALSE(ds->active());
        EXPECT_EQ(jtest::FileBytes(table), table_before);
        continue;
      }
      EXPECT_TRUE(text.contains(QString::fromUtf8("¿Desea regenerarlo ahora?"))) << text.toStdString();
      EXPECT_EQ(answers.texts().size(), 1) << answers.texts().join(" | ").toStdString();
      if (si) {
        EXPECT_GT(repaints, 0);
        EXPECT_EQ(caption, QStringLiteral("Actualizando ficheros"));
        EXPECT_TRUE(ds->active());
        EXPECT_EQ(jtest::IndexFaults(table, index), std::vector<std::string>{});
        EXPECT_EQ(jtest::FileBytes(table), table_before);  // the table is only read
        if (table != "Jornel.dat" || std::string(c.file) != "Jornel.dat") {
          EXPECT_EQ(Lista(p.page), sound);
        } else {
          // The entry whose date changed behind the index shows on its new day.
          std::vector<uint32_t> moved = sound;
          moved.erase(std::find(moved.begin(), moved.end(), kLunes18));
          moved.insert(moved.begin(), kLunes18);
          EXPECT_EQ(Lista(p.page), moved);
        }
      } else {
        EXPECT_EQ(repaints, 0);
        EXPECT_FALSE(ds->active());
        EXPECT_EQ(jtest::FileBytes(table), table_before);
        EXPECT_EQ(jtest::FileBytes(index), index_before);
        if (table == "Jornel.dat") {
          EXPECT_TRUE(Lista(p.page).empty());
        }
      }
    }
  }
}

// The entry editor opens the diary a second time. When its index is found damaged
// while the day view holds the table, the rebuild cannot have it: the user is told so
// instead of being offered what cannot be done, and nothing is written.
TEST(DiaryDamage, EditorOverAnOpenDiaryIsNotOfferedARebuild) {
  Diario d;
  auto p = d.Abre();
  ASSERT_TRUE(p->oDbfJornel->active());
  std::string bytes = jtest::FileBytes("Jornel.ind");
  bytes[15] = 0;
  jtest::WriteFileBytes("Jornel.ind", bytes);
  Respuestas answers(QStringLiteral("&Si"));
  {
    TFrmJornelEdit editor(p.page);
    EXPECT_FALSE(editor.oDbf->active());
  }
  ASSERT_EQ(answers.texts().size(), 1);
  const QString text = answers.texts().first();
  EXPECT_TRUE(text.contains(QString::fromUtf8("El índice Jornel.ind del fichero Jornel está dañado.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("uso en exclusiva"))) << text.toStdString();
  EXPECT_EQ(jtest::FileBytes("Jornel.ind"), bytes);
}

// The notes store as the notes editor (F12) meets it: a damaged index is named and
// built again at once with the window of "Regenerar indices" ("&Si"), after which the
// entry's note shows as ever; "&No" writes nothing. A damaged table is named, never
// written, and no editor opens on it.
TEST(DiaryDamage, TheNotesStoreAnsweredSiAndNo) {
  const std::string kNota = "nota de la entrada";
  struct CasoNotas {
    const char* what;
    const char* file;
    std::function<void(std::string*)> damage;
    bool index;
    const char* text;
  };
  const CasoNotas casos[] = {
      {"notes index: wrong signature", "Notas.ind", [](std::string* b) { (*b)[15] = 0; }, true,
       "El índice Notas.ind del fichero Notas está dañado."},
      {"notes index: every page after the header overwritten", "Notas.ind",
       [](std::string* b) { b->replace(1024, b->size() - 1024, b->size() - 1024, 'Z'); }, true,
       "El índice Notas.ind del fichero Notas está dañado."},
      {"notes table cut short", "Notas.dat", [](std::string* b) { b->resize(b->size() - 10); },
       false, "El fichero Notas (Notas.dat) está dañado y no se puede abrir."},
  };
  for (const CasoNotas& c : casos) {
    for (const bool si : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (si ? ", Si" : ", No"));
      Diario d(QDate(2024, 3, 7));
      DaNota(kJueves7, 1, kNota);
      auto p = d.Abre();
      Ve(p.page, kJueves7);
      std::string bytes = jtest::FileBytes(c.file);
      c.damage(&bytes);
      jtest::WriteFileBytes(c.file, bytes);
      const std::string table_before = jtest::FileBytes("Notas.dat");
      const std::string index_before = jtest::FileBytes("Notas.ind");
      QStringList shown;
      TFrmVarReindex::SetRepaintHook([&](TFrmVarReindex* f) { shown << f->oFile->text(); });
      int opened = 0;
      QString nota;
      TFrmNotas::SetShowHook([&](TFrmNotas* f) {
        ++opened;
        nota = f->oNota->toPlainText();
        f->oNota->document()->clearUndoRedoStacks();
        f->close();
      });
      Respuestas answers(si ? QStringLiteral("&Si") : QStringLiteral("&No"));
      p->MnuNotas();
      TFrmNotas::SetShowHook({});
      TFrmVarReindex::SetRepaintHook({});

      ASSERT_GE(answers.texts().size(), 1);
      const QString text = answers.texts().first();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << text.toStdString();
      if (!c.index) {
        EXPECT_EQ(answers.texts().size(), 1);
        EXPECT_FALSE(text.contains(QStringLiteral("?")));
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(jtest::FileBytes("Notas.dat"), table_before);
        EXPECT_EQ(jtest::FileBytes("Notas.ind"), index_before);
        continue;
      }
      EXPECT_TRUE(text.contains(QString::fromUtf8("¿Desea regenerarlo ahora?"))) << text.toStdString();
      EXPECT_EQ(answers.texts().size(), 1) << answers.texts().join(" | ").toStdString();
      EXPECT_EQ(jtest::FileBytes("Notas.dat"), table_before);  // the table is only read
      if (si) {
        EXPECT_TRUE(shown.contains(QStringLiteral("Notas"))) << shown.join('|').toStdString();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(nota.toStdString(), kNota);
        EXPECT_EQ(jtest::IndexFaults("Notas.dat", "Notas.ind"), std::vector<std::string>{});
      } else {
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(jtest::FileBytes("Notas.ind"), index_before);
      }
    }
  }
}

// The day view on Thursday 7th, whose entry has a note, with the notes index's
// signature broken afterwards (*bytes: the index as it is now).
Diario::Pagina AbreConNotasRotas(const Diario& d, std::string* bytes) {
  DaNota(kJueves7, 1, "nota de la entrada");
  auto p = d.Abre();
  Ve(p.page, kJueves7);
  *bytes = jtest::FileBytes("Notas.ind");
  (*bytes)[15] = 0;
  jtest::WriteFileBytes("Notas.ind", *bytes);
  return p;
}

// While another seat has the notes store open its index cannot be rebuilt: the user is
// told so instead of being offered what cannot be done, and nothing is written.
TEST(DiaryDamage, ANotesStoreInUseIsNotOfferedARebuild) {
  Diario d(QDate(2024, 3, 7));
  std::string bytes;
  auto p = AbreConNotasRotas(d, &bytes);
  std::unique_ptr<xb::DbfTable> other;
  ASSERT_TRUE(xb::DbfTable::Open("Notas.dat", xb::OpenMode::kShared, true, &other).ok());
  int opened = 0;
  TFrmNotas::SetShowHook([&](TFrmNotas* f) {
    ++opened;
    f->close();
  });
  Respuestas answers(QStringLiteral("&Si"));
  p->MnuNotas();
  TFrmNotas::SetShowHook({});
  ASSERT_EQ(answers.texts().size(), 1);
  const QString text = answers.texts().first();
  EXPECT_TRUE(text.contains(QString::fromUtf8("El índice Notas.ind del fichero Notas está dañado.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("cuando nadie más lo tenga abierto"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("?")));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(jtest::FileBytes("Notas.ind"), bytes);
}

}  // namespace

namespace {

// The question over a damaged index, the rebuild's window, the day view after it, and
// the message over a damaged table.
TEST(Screenshots, DamagedFiles) {
  JTEST_REQUIRE_SCREENS();
  {
    Diario d;
    std::string bytes = jtest::FileBytes("Jornel.ind");
    bytes[15] = 0;
    jtest::WriteFileBytes("Jornel.ind", bytes);
    bool rebuilt_shot = false;
    TFrmMakeFiles::SetRepaintHook([&](TFrmMakeFiles* f) {
      if (rebuilt_shot || f->oProceso->text().isEmpty()) return;
      rebuilt_shot = true;
      jtest::Shoot(f, "danado_regenerando.png");
    });
    TQkMsg::SetShowHook([](TQkMsg* m) {
      jtest::Shoot(m, "danado_indice.png");
      m->Botones().first()->click();
    });
    auto p = d.Abre();
    TQkMsg::SetShowHook({});
    TFrmMakeFiles::SetRepaintHook({});
    p.pages->show();
    jtest::Shoot(p.pages.get(), "danado_indice_despues.png");
  }
  {
    Diario d;
    std::string bytes = jtest::FileBytes("Jornel.dat");
    bytes.resize(bytes.size() - 30);
    jtest::WriteFileBytes("Jornel.dat", bytes);
    TQkMsg::SetShowHook([](TQkMsg* m) {
      jtest::Shoot(m, "danado_tabla.png");
      m->Botones().first()->click();
    });
    auto p = d.Abre();
    TQkMsg::SetShowHook({});
  }
  {
    Diario d(QDate(2024, 3, 7));
    std::string bytes;
    auto p = AbreConNotasRotas(d, &bytes);
    bool rebuilt_shot = false;
    TFrmVarReindex::SetRepaintHook([&](TFrmVarReindex* f) {
      if (rebuilt_shot) return;
      rebuilt_shot = true;
      jtest::Shoot(f, "danado_notas_regenerando.png");
    });
    TQkMsg::SetShowHook([](TQkMsg* m) {
      jtest::Shoot(m, "danado_notas.png");
      m->Botones().first()->click();
    });
    TFrmNotas::SetShowHook([](TFrmNotas* f) {
      jtest::Shoot(f, "danado_notas_despues.png");
      f->close();
    });
    p->MnuNotas();
    TFrmNotas::SetShowHook({});
    TQkMsg::SetShowHook({});
    TFrmVarReindex::SetRepaintHook({});
  }
}

}  // namespace
