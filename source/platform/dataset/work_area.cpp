/*
 * Keeps the process's open tables in slots 1 to 255 (slot 0 stays unused, so 0 can mean "none"),
 * each holding an upper-cased alias and its owning dataset. Acquire fills the lowest free slot and
 * selects it, and Release empties a slot and clears the selection if it pointed there. Find,
 * Select and ISALIAS upper-case the alias they are given, so lookups ignore case.
 */
#include "dataset/work_area.h"

#include "port/path.h"

namespace xb {

WorkAreas& WorkAreas::Instance() {
  static WorkAreas areas;
  return areas;
}

// A slot counts as free only while its owner is null.
int WorkAreas::Acquire(const std::string& alias, Dataset* owner) {
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (slots_[i].owner == nullptr) {
      slots_[i].alias = port::UpperAscii(alias);
      slots_[i].owner = owner;
      selected_ = i;
      return i;
    }
  }
  return 0;
}

void WorkAreas::Release(int area) {
  if (area < 1 || area > kMaxAreas) return;
  // Resetting the whole slot also clears the alias.
  slots_[area] = Slot{};
  if (selected_ == area) selected_ = 0;
}

Dataset* WorkAreas::At(int area) const {
  if (area < 1 || area > kMaxAreas) return nullptr;
  return slots_[area].owner;
}

Dataset* WorkAreas::Find(const std::string& alias) const {
  const std::string up = port::UpperAscii(alias);
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (slots_[i].owner != nullptr && slots_[i].alias == up) return slots_[i].owner;
  }
  return nullptr;
}

const std::string& WorkAreas::AliasOf(int area) const {
  // A static is used so that the returned reference stays valid for an area out of range.
  static const std::string empty;
  if (area < 1 || area > kMaxAreas) return empty;
  return slots_[area].alias;
}

bool WorkAreas::Select(const std::string& alias) {
  const std::string up = port::UpperAscii(alias);
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (slots_[i].owner != nullptr && slots_[i].alias == up) {
      selected_ = i;
      return true;
    }
  }
  return false;
}

int WorkAreas::open_count() const {
  int n = 0;
  for (int i = 1; i <= kMaxAreas; ++i) n += slots_[i].owner != nullptr;
  return n;
}

bool ISALIAS(const std::string& name) { return WorkAreas::Instance().Find(name) != nullptr; }

}  // namespace xb
