// Selecting several rows: the records taken, the anchor of Shift, and the keys and
// clicks that change them. See browse.h for the rules.
#include <QKeyEvent>
#include <algorithm>

#include "dataset/dataset.h"
#include "qt/browse.h"

void TBrowse::SetMultiSelect(bool on) {
  multi_ = on;
  if (!on) ClearSelection();
}

std::string TBrowse::KeyHere() const {
  const xb::CdxTag* tag = ds_->order();
  return tag != nullptr ? tag->KeyForRecord(ds_->RecordBytes()) : std::string();
}

std::vector<TBrowse::Taken>::iterator TBrowse::FindTaken(uint32_t recno) {
  return std::find_if(selected_.begin(), selected_.end(), [recno](const Taken& t) { return t.recno == recno; });
}

std::vector<TBrowse::Taken>::const_iterator TBrowse::FindTaken(uint32_t recno) const {
  return std::find_if(selected_.begin(), selected_.end(), [recno](const Taken& t) { return t.recno == recno; });
}

bool TBrowse::IsSelected(uint32_t recno) const {
  if (recno == 0) return false;
  if (all_) return true;
  if (selected_.empty()) return recno == cur_recno_;
  return FindTaken(recno) != selected_.end();
}

std::vector<TBrowse::Taken> TBrowse::ViewRecords() {
  std::vector<Taken> out;
  if (!Ready()) return out;
  const xb::Dataset::State saved = ds_->SaveState();
  for (ds_->GoTop(); !ds_->Eof(); ds_->Skip(1)) out.push_back({ds_->RecNo(), KeyHere()});
  ds_->RestoreState(saved);
  return out;
}

std::vector<uint32_t> TBrowse::Selection() {
  std::vector<uint32_t> out;
  if (!Ready()) return out;
  if (all_) {
    for (const Taken& t : ViewRecords()) out.push_back(t.recno);
    return out;
  }
  if (selected_.empty()) {
    Place();
    if (cur_recno_ != 0) out.push_back(cur_recno_);
    return out;
  }
  // In the view's order: a walk from the first taken to the last would cost as much
  // as the rows between them, so the records are ordered by their keys instead (keys
  // tie within a tag in record order). A record whose key is not the one it was taken
  // with is another entry now, or the same moved out of the user's sight: left out.
  std::vector<std::pair<std::string, uint32_t>> keyed;
  const xb::Dataset::State saved = ds_->SaveState();
  keyed.reserve(selected_.size());
  for (const Taken& t : selected_) {
    if (!CanShow(t.recno)) continue;
    std::string key = KeyHere();
    if (key != t.key) continue;
    keyed.emplace_back(std::move(key), t.recno);
  }
  ds_->RestoreState(saved);
  std::sort(keyed.begin(), keyed.end());
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

void TBrowse::SelectAll() {
  if (!multi_ || !Ready()) return;
  all_ = true;
  selected_.clear();
  viewport()->update();
  emit SelectionChanged();
}

void TBrowse::ClearSelection() {
  anchor_ = 0;
  if (!HasSelection()) return;
  all_ = false;
  selected_.clear();
  viewport()->update();
  emit SelectionChanged();
}

void TBrowse::ToggleSelected(uint32_t recno) {
  if (!multi_ || recno == 0 || !Ready()) return;
  const xb::Dataset::State saved = ds_->SaveState();
  auto take = [this](uint32_t r) {
    ds_->GoTo(r);
    if (!ds_->Eof() && ds_->RecNo() == r) selected_.push_back({r, KeyHere()});
  };
  if (all_) {
    selected_ = ViewRecords();
    all_ = false;
  } else if (selected_.empty() && cur_recno_ != 0) {
    // The current row was the selection: it stays in it.
    take(cur_recno_);
  }
  const auto it = FindTaken(recno);
  if (it != selected_.end()) {
    selected_.erase(it);
  } else {
    take(recno);
  }
  ds_->RestoreState(saved);
  viewport()->update();
  emit SelectionChanged();
}

void TBrowse::SelectRange(uint32_t from, uint32_t to) {
  if (!multi_ || !Ready() || from == 0 || to == 0) return;
  const xb::Dataset::State saved = ds_->SaveState();
  std::vector<Taken> range;
  // Forwards from `from` first; when `to` is not met that way it lies above.
  for (int way : {1, -1}) {
    range.clear();
    ds_->GoTo(from);
    if (ds_->Eof() || ds_->RecNo() != from) break;
    range.push_back({from, KeyHere()});
    bool met = from == to;
    while (!met && ds_->Skip(way) == way) {
      range.push_back({ds_->RecNo(), KeyHere()});
      met = range.back().recno == to;
    }
    if (met) break;
    range.clear();
  }
  if (range.empty()) {
    ds_->GoTo(to);
    if (!ds_->Eof() && ds_->RecNo() == to) range.push_back({to, KeyHere()});
  }
  ds_->RestoreState(saved);
  all_ = false;
  selected_ = std::move(range);
  viewport()->update();
  emit SelectionChanged();
}

void TBrowse::PruneSelection() {
  if (all_ || selected_.empty() || !Ready()) return;
  const xb::Dataset::State saved = ds_->SaveState();
  const size_t before = selected_.size();
  std::erase_if(selected_, [this](const Taken& t) { return !CanShow(t.recno) || KeyHere() != t.key; });
  ds_->RestoreState(saved);
  if (selected_.size() != before) emit SelectionChanged();
  if (selected_.size() == 1 && selected_.front().recno == cur_recno_) selected_.clear();
}

void TBrowse::StretchTo(uint32_t anchor) {
  if (cur_recno_ == 0 || anchor == 0) return;
  anchor_ = anchor;
  SelectRange(anchor, cur_recno_);
}

bool TBrowse::SelectKey(QKeyEvent* event) {
  if (!multi_) return false;
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  const bool ctrl = mods.testFlag(Qt::ControlModifier);
  if (ctrl && !shift && event->key() == Qt::Key_A) {
    SelectAll();
    return true;
  }
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      break;
    default:
      return false;
  }
  if (!shift) {
    // A plain move takes the selection back to the row the cursor lands on.
    ClearSelection();
    return false;
  }
  if (!Ready()) return true;
  Place();
  const uint32_t anchor = anchor_ != 0 ? anchor_ : cur_recno_;
  switch (event->key()) {
    case Qt::Key_Up: Up(); break;
    case Qt::Key_Down: Down(); break;
    case Qt::Key_PageUp: ctrl ? GoTop() : PageUp(); break;
    case Qt::Key_PageDown: ctrl ? GoBottom() : PageDown(); break;
    case Qt::Key_Home: ctrl ? GoTop() : GoPageTop(); break;
    case Qt::Key_End: ctrl ? GoBottom() : GoPageBottom(); break;
    default: break;
  }
  StretchTo(anchor);
  return true;
}

void TBrowse::SelectClick(int row, Qt::KeyboardModifiers modifiers) {
  if (!multi_ || row < 0) {
    if (row >= 0) GoRow(row);
    return;
  }
  const uint32_t recno = row < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(row)] : 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) {
    Place();
    const uint32_t anchor = anchor_ != 0 ? anchor_ : cur_recno_;
    GoRow(row);
    StretchTo(anchor);
  } else if (modifiers.testFlag(Qt::ControlModifier)) {
    ToggleSelected(recno);
    GoRow(row);
    anchor_ = recno;
  } else {
    ClearSelection();
    GoRow(row);
    anchor_ = cur_recno_;
  }
}
