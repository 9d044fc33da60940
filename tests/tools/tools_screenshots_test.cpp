// Pictures of the developers' tools for people to look at: the tools window, the
// dialog of the ".BAK" copies, the backup's notice and the viewer of two open tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "../shell/shell_test_util.h"
#include "lib/qk_frm_aviso.h"
#include "screens.h"
#include "tools/dbg_dbf.h"
#include "tools/frm_del_desarrollo.h"
#include "tools/qk_desarrollo.h"
#include "tools_fixture.h"

namespace {

// Two dummy .bak files are created in the temporary directory's "source" folder, one lower-case
// and one upper-case extension, each filled with its listed number of bytes.
TEST(Screenshots, DevelopersTools) {
  JTEST_REQUIRE_SCREENS();
  stest::InTempDir dir;
  QDir().mkpath(QStringLiteral("source"));
  const std::pair<const char*, int> kBak[] = {{"source/frm_main.bak", 48213},
                                               {"source/inicio.BAK", 2900}};
  for (const auto& [name, size] : kBak) {
    QFile f(QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
  }

  TQkDesarrollo w;
  w.cAplicacion = QStringLiteral("Jornel");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Gives the delete-backups button focus so it is highlighted in the picture.
  w.oBtnDelBak->setFocus();
  jtest::Shoot(&w, "tools_window.png");

  {
    // The dialog lives in its own block, so it is destroyed before the notice is shown.
    TFrmDelDesarrollo d(&w);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    jtest::Shoot(&d, "tools_del_bak.png");
  }

  {
    // The notice is removed with ARESTORE right after its picture is taken.
    QPointer<TQkFrmAviso> aviso = AVISO(QStringLiteral("Realizando copia de seguridad (42 %)"));
    jtest::Shoot(aviso, "tools_backup_notice.png");
    ARESTORE(aviso);
  }

  // The tables are opened before the viewer is built, so the viewer sees two open work areas. Row
  // 1 of the areas grid is then selected.
  ttest::TwoTables t;
  TDbgDbf v(&w);
  v.oArrayAreas->setCurrentCell(1, 0);
  v.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
  jtest::Shoot(&v, "tools_dbgdbf_indices.png");
  // Switches the viewer to its second tab for the data picture.
  v.oFolder1->setCurrentIndex(1);
  jtest::Shoot(&v, "tools_dbgdbf_datos.png");
}

}  // namespace
