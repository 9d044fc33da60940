// Work areas: the numbered slots 1 to 255 in which this process keeps its open
// tables, each under an alias by which it is found. One table may be open in several
// work areas at once (each with its own file handle, so they lock against each other
// like two seats).
#pragma once

#include <string>

namespace xb {

class Dataset;

class WorkAreas {
 public:
  static constexpr int kMaxAreas = 255;

  // The process's work areas.
  static WorkAreas& Instance();

  // Takes the lowest free area for a dataset under an alias (stored upper case).
  // Returns 0 when all 255 are taken.
  int Acquire(const std::string& alias, Dataset* owner);
  void Release(int area);

  // The dataset open in an area, or under an alias (the lowest area when several
  // share it); null when none.
  Dataset* At(int area) const;
  Dataset* Find(const std::string& alias) const;
  const std::string& AliasOf(int area) const;

  // The selected area (0 when none), as xBase's SELECT.
  bool Select(const std::string& alias);
  int selected() const { return selected_; }
  int open_count() const;

 private:
  WorkAreas() = default;
  struct Slot {
    std::string alias;
    Dataset* owner = nullptr;
  };
  Slot slots_[kMaxAreas + 1];
  int selected_ = 0;
};

// True when one of the work areas 1 to 255 is open under the upper-cased name.
bool ISALIAS(const std::string& name);

}  // namespace xb
