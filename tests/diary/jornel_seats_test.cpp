// Two seats on one data directory: one sets an entry's protocol mark while the other
// sets its state from the copy of the record it read before; both changes stay and
// both views show them once they redraw.
#include <gtest/gtest.h>

#include "diary/frm_jornel.h"
#include "diary_fixture.h"
#include "qt/browse.h"

namespace {

using namespace dtest;

TEST(JornelSeats, TwoSeatsChangeDifferentFieldsOfOneEntry) {
  Diario d(QDate(2024, 3, 7), true);
  auto a = d.Abre();
  auto b = d.Abre();
  ASSERT_EQ(Actual(a.page), kJueves7);
  ASSERT_EQ(Actual(b.page), kJueves7);
  // Both have read the entry and painted it before either writes.
  a->oBrowse->Rows();
  b->oBrowse->Rows();

  a->SetEnvio(1);
  b->SetSituacion("R");
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "PROTOCOLO"), "S");
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "ESTADO"), "R");

  for (TFrmJornel* p : {a.page, b.page}) {
    p->oBrowse->Refresh();
    const TBrowseRow row = p->oBrowse->Rows().at(static_cast<size_t>(p->oBrowse->CurrentRow()));
    ASSERT_EQ(row.recno, kJueves7);
    EXPECT_EQ(row.cells[TFrmJornel::kColProtocolo].image, 7);
    EXPECT_EQ(row.cells[TFrmJornel::kColEstado].image, 2);
  }

  // The same again the other way round, and a toggle that reads the mark as stored
  // now: seat B clears the mark seat A set, though B never showed it set.
  b->SetEnvio(2);
  a->SetSituacion("T");
  a->SetEnvio(2);
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "ESPONJAS"), "");
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "ESTADO"), "T");
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "PROTOCOLO"), "S");
}

}  // namespace
