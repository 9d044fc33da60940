// A small indexed table and a grid over it, for the browse tests.
//
// Items.dat: CODE C(6), NAME C(20), STATE C(1); Items.ind: tag "Code" (CODE) and tag
// "State" (STATE+CODE). Records are appended in reverse key order, so that record
// numbers and the order disagree and a grid that walked the records instead of the
// order would show it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "qt/browse.h"
#include "temp_dir.h"

namespace jtest {

struct Item {
  std::string code;
  std::string name;
  std::string state = " ";
  bool deleted = false;
};

// "000001" for 1.
std::string ItemCode(int n);
// Codes first, first + step, ... (count of them).
std::vector<std::string> ItemCodes(int first, int count, int step = 1);
// Items with the codes 1..n (times `step`), named "Item <n>", appended last first.
std::vector<Item> Items(int n, int step = 1);
void MakeItems(const std::string& dir, const std::vector<Item>& items);
bool OpenItems(xb::Dataset* ds, const std::string& dir);

class BrowseTest : public ::testing::Test {
 protected:
  // Makes the table, opens it and shows a grid of the size given over it, with the
  // columns "Code" (CODE) and "Name" (NAME).
  void Open(const std::vector<Item>& items, int width = 400, int height = 200);

  // The codes of the rows the grid lays out now (as a paint would).
  std::vector<std::string> Shown();
  // The row Rows() marks current, or -1.
  int PaintedCurrentRow();
  std::string Code(xb::Dataset* ds = nullptr);
  // Centre of a data row, in viewport coordinates.
  QPoint RowPoint(int row) const;
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

  TempDir dir_;
  xb::DataSource src_;
  xb::Dataset ds_{&src_};
  TBrowse grid_;
  TBrowseColumn* code_ = nullptr;
  TBrowseColumn* name_ = nullptr;
};

}  // namespace jtest
