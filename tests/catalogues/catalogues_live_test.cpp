// The catalogue windows show what another seat writes without any input: a job added
// to the open list, a technician changed or deleted under the open view.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <functional>

#include "catalogo_fixture.h"
#include "catalogues/frm_var_tecnico.h"
#include "catalogues/frm_var_trabajos.h"
#include "data/file_dat.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "lib/open_forms.h"
#include "qt/browse.h"
#include "qt/live_watch.h"
#include "qt/text_codec.h"

namespace {

using namespace ctest;

// Polls every 20 ms, letting `qWait` process events, and gives up once `ms` has passed.
bool Espera(const std::function<bool()>& ok, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!ok()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

// Another seat's handle on a catalogue table.
struct Ajeno {
  xb::DataSource src;
  xb::Dataset ds{&src};
  explicit Ajeno(const std::string& alias, bool reuse = true) {
    ds.table = FILEDAT(alias).cFileDat;
    const std::string index = FILEDAT(alias).cFileInd;
    ds.reuse_deleted = reuse;
    ds.on_open = [index](xb::Dataset& d) { return d.AddIndex(index); };
    EXPECT_TRUE(ds.Open());
  }
};

// Returns the first column of each painted row, trimmed, and sets `actual` to the current row's
// text.
QStringList Pintada(TFrmVarLista* l, QString* actual) {
  QStringList out;
  for (const TBrowseRow& r : l->oBrowse->PaintedRows()) {
    out << r.cells.at(0).text.trimmed();
    if (r.current) *actual = out.back();
  }
  return out;
}

class Vivas : public testing::Test {
 protected:
  // The destructor body runs before `datos_` is destroyed, so the windows go while their folder is
  // still the working directory.
  ~Vivas() override {
    for (QWidget* w : OPENFORMS()) delete w;
  }
  Datos datos_;
};

TEST_F(Vivas, AJobAddedElsewhereAppearsInTheOpenList) {
  TFrmVarTrabajos* l = MNUVARTRABAJOS(nullptr);
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(l));
  ASSERT_NE(l->oBrowse->live_watch(), nullptr);
  // Moves the cursor from job 01 to 02.
  l->oBrowse->Down();
  QString actual;
  ASSERT_TRUE(Espera([&] { Pintada(l, &actual); return actual == "02"; }));

  Ajeno otro("TRABAJO");
  otro.ds.AddNew();
  otro.ds.FieldPut("CODIGO", xb::Value::Char("04"));
  otro.ds.FieldPut("NOMBRE", xb::Value::Char("Esquileo"));
  ASSERT_TRUE(otro.ds.Update());
  EXPECT_TRUE(Espera([&] { return Pintada(l, &actual).contains("04"); }))
      << Pintada(l, &actual).join(' ').toStdString();
  // The cursor stays on 02 after the new row appears.
  EXPECT_EQ(actual, "02");

  // A name changed elsewhere: no index counter moves, the row shows it all the same.
  EscribeAjeno("TRABAJO", 2, "NOMBRE", "Ecografía doble");
  // Looks the row up by record number, since the name is its second column.
  EXPECT_TRUE(Espera([&] {
    for (const TBrowseRow& r : l->oBrowse->PaintedRows()) {
      if (r.recno == 2) return r.cells.at(1).text.trimmed() == QString::fromUtf8("Ecografía doble");
    }
    return false;
  }));
}

TEST_F(Vivas, TheTechnicianViewFollowsAChangeAndADeletion) {
  TFrmVarTecnico* v = MNUVARTECNICO(nullptr);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
  ASSERT_EQ(v->Textos().value(0), "01");

  EscribeAjeno("VET", 1, "NOMBRE", "Luis Pérez Sanz de Tejada");
  EXPECT_TRUE(Espera([&] { return v->Textos().value(2) == QString::fromUtf8("Luis Pérez Sanz de Tejada"); }))
      << v->Textos().value(2).toStdString();

  {
    // Without reusing deleted records. The block closes this handle before the wait.
    Ajeno otro("VET", false);
    otro.ds.GoTo(1);
    ASSERT_TRUE(otro.ds.Delete());
  }
  // With record 1 deleted, the view moves on to technician 02.
  EXPECT_TRUE(Espera([&] { return v->Textos().value(0) == "02"; })) << v->Textos().value(0).toStdString();
}

}  // namespace
