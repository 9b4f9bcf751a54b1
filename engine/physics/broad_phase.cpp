/*
 * Finds nearby boxes by filing ids under the grid cells they touch, with table_ as a hash index
 * into cells_. Insert and Update store the box, and File then puts the id in its cells or in big_.
 * Unfile reverses this from the range and big flag saved in the entry, so neither may change
 * between the two calls. Emptied cells stay until SetCellSize rebuilds the grid.
 */
#include "engine/physics/broad_phase.h"

#include <fmt/format.h>

#include <algorithm>

namespace sk {
namespace {
// The mask works only if the table size is a power of two: tables start at 64 slots and double.
size_t Slot(uint64_t key, size_t mask) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask; }

// The last id fills the gap, so removal shifts nothing but changes the order of the list.
void Erase(std::vector<uint32_t>& ids, uint32_t id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return;
  *it = ids.back();
  ids.pop_back();
}
}  // namespace

BroadPhase::BroadPhase(float cellSize) : cellSize_(cellSize > 0 ? cellSize : 4.f), inverse_(1.f / cellSize_) {
  table_.assign(64, -1);
}

// Only entries_ survives; all that depends on the cell size is rebuilt from it. This is also the
// one place where bounds_ can shrink.
bool BroadPhase::SetCellSize(float size) {
  if (!(size > 0) || !std::isfinite(size)) return false;
  cellSize_ = size;
  inverse_ = 1.f / size;
  cells_.clear();
  table_.assign(64, -1);
  big_.clear();
  filed_ = 0;
  bounds_ = {Vec3(kInfinity), Vec3(-kInfinity)};
  for (uint32_t id = 0; id < entries_.size(); ++id)
    if (entries_[id].live) File(id);
  return true;
}

bool BroadPhase::Finite(const Aabb& b) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(b.min[i]) || !std::isfinite(b.max[i])) return false;
  return true;
}

BroadPhase::Range BroadPhase::RangeOf(const Aabb& b) const {
  Range r;
  for (int i = 0; i < 3; ++i) {
    r.lo[i] = CellCoord(b.min[i]);
    // An inverted box still gets one cell on that axis. With cell size 4, a side from -1 to 5
    // covers cells -1 to 1.
    r.hi[i] = std::max(r.lo[i], CellCoord(b.max[i]));
  }
  return r;
}

// The probe ends at a free slot, which is sure to exist because CellFor keeps the table at most
// half full.
const BroadPhase::Cell* BroadPhase::FindCell(uint64_t key) const {
  size_t mask = table_.size() - 1;
  for (size_t s = Slot(key, mask);; s = (s + 1) & mask) {
    int32_t i = table_[s];
    if (i < 0) return nullptr;
    if (cells_[static_cast<size_t>(i)].key == key) return &cells_[static_cast<size_t>(i)];
  }
}

// The returned reference lasts only until another cell is added, since cells_ may then move.
BroadPhase::Cell& BroadPhase::CellFor(uint64_t key) {
  // With 64 slots, the table doubles once 32 cells exist, because 33 * 2 exceeds 64.
  if ((cells_.size() + 1) * 2 > table_.size()) Grow();
  size_t mask = table_.size() - 1;
  for (size_t s = Slot(key, mask);; s = (s + 1) & mask) {
    int32_t i = table_[s];
    if (i < 0) {
      table_[s] = static_cast<int32_t>(cells_.size());
      cells_.push_back({key, {}});
      return cells_.back();
    }
    if (cells_[static_cast<size_t>(i)].key == key) return cells_[static_cast<size_t>(i)];
  }
}

// A new mask changes the slots, so each cell is placed again. cells_ itself does not move and its
// keys are unique, so no keys need comparing.
void BroadPhase::Grow() {
  table_.assign(table_.size() * 2, -1);
  size_t mask = table_.size() - 1;
  for (size_t i = 0; i < cells_.size(); ++i) {
    size_t s = Slot(cells_[i].key, mask);
    while (table_[s] >= 0) s = (s + 1) & mask;
    table_[s] = static_cast<int32_t>(i);
  }
}

void BroadPhase::File(uint32_t id) {
  Entry& e = entries_[id];
  e.big = !Finite(e.box);
  if (!e.big) {
    e.range = RangeOf(e.box);
    int64_t cells = 1;
    // Clamped coordinates keep this product within int64_t. A box of 4 x 4 x 4 cells makes 64 and
    // is still filed; 5 x 4 x 4 makes 80 and counts as big.
    for (int i = 0; i < 3; ++i) cells *= static_cast<int64_t>(e.range.hi[i]) - e.range.lo[i] + 1;
    e.big = cells > kMaxCells;
  }
  if (e.big) {
    big_.push_back(id);
    return;
  }
  for (int32_t x = e.range.lo[0]; x <= e.range.hi[0]; ++x)
    for (int32_t y = e.range.lo[1]; y <= e.range.hi[1]; ++y)
      for (int32_t z = e.range.lo[2]; z <= e.range.hi[2]; ++z) {
        CellFor(Key(x, y, z)).ids.push_back(id);
        ++filed_;
      }
  bounds_.min = glm::min(bounds_.min, e.box.min);
  bounds_.max = glm::max(bounds_.max, e.box.max);
}

void BroadPhase::Unfile(uint32_t id) {
  Entry& e = entries_[id];
  if (e.big) {
    Erase(big_, id);
    return;
  }
  for (int32_t x = e.range.lo[0]; x <= e.range.hi[0]; ++x)
    for (int32_t y = e.range.lo[1]; y <= e.range.hi[1]; ++y)
      for (int32_t z = e.range.lo[2]; z <= e.range.hi[2]; ++z) {
        // Empty cells stay in the table: a body that comes back finds its cell ready.
        Cell& c = CellFor(Key(x, y, z));
        Erase(c.ids, id);
        --filed_;
      }
}

void BroadPhase::Insert(uint32_t id, const Aabb& box) {
  if (Contains(id)) {
    Update(id, box);
    return;
  }
  if (id >= entries_.size()) entries_.resize(id + 1);
  Entry& e = entries_[id];
  // The reset stamp of 0 is one NextStamp never returns, so a reused id starts out unvisited.
  e = Entry{};
  e.box = box;
  e.live = true;
  ++count_;
  File(id);
}

void BroadPhase::Update(uint32_t id, const Aabb& box) {
  if (!Contains(id)) {
    Insert(id, box);
    return;
  }
  Entry& e = entries_[id];
  // With cell size 4, a side moving from 0.5-1.5 to 2-3 stays in cell 0, so only the box and
  // bounds_ change. A big entry is filed afresh, as it may now fit in cells.
  if (!e.big && Finite(box)) {
    Range r = RangeOf(box);
    if (r == e.range) {
      e.box = box;
      bounds_.min = glm::min(bounds_.min, box.min);
      bounds_.max = glm::max(bounds_.max, box.max);
      return;
    }
  }
  Unfile(id);
  e.box = box;
  File(id);
}

void BroadPhase::Remove(uint32_t id) {
  if (!Contains(id)) return;
  Unfile(id);
  entries_[id].live = false;
  --count_;
}

uint32_t BroadPhase::NextStamp() {
  // When the counter wraps to 0, old stamps are cleared, or an entry could pass for already
  // visited.
  if (++stamp_ == 0) {
    for (Entry& e : entries_) e.stamp = 0;
    stamp_ = 1;
  }
  return stamp_;
}

// Checks entries against the lists first, then the lists against the entries, and returns the
// first mismatch.
std::string BroadPhase::Validate() const {
  size_t live = 0, filed = 0;
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    const Entry& e = entries_[id];
    if (!e.live) continue;
    ++live;
    bool inBig = std::count(big_.begin(), big_.end(), id) == 1;
    if (e.big != inBig) return fmt::format("entry {} is {}in the list of big entries", id, inBig ? "" : "not ");
    if (e.big) continue;
    if (!(e.range == RangeOf(e.box))) return fmt::format("entry {} is filed under a stale cell range", id);
    for (int32_t x = e.range.lo[0]; x <= e.range.hi[0]; ++x)
      for (int32_t y = e.range.lo[1]; y <= e.range.hi[1]; ++y)
        for (int32_t z = e.range.lo[2]; z <= e.range.hi[2]; ++z) {
          const Cell* c = FindCell(Key(x, y, z));
          if (!c || std::count(c->ids.begin(), c->ids.end(), id) != 1)
            return fmt::format("entry {} is missing from cell ({}, {}, {})", id, x, y, z);
          ++filed;
        }
  }
  for (uint32_t id : big_)
    if (id >= entries_.size() || !entries_[id].live) return fmt::format("removed entry {} is still listed as big", id);
  size_t inCells = 0;
  for (const Cell& c : cells_) {
    inCells += c.ids.size();
    for (uint32_t id : c.ids)
      if (id >= entries_.size() || !entries_[id].live || entries_[id].big)
        return fmt::format("cell lists entry {}, which is not filed in cells", id);
  }
  if (live != count_) return fmt::format("count {} but {} live entries", count_, live);
  // An extra listing of a live entry in a wrong cell passes the loops above; it shows only here,
  // as inCells exceeding filed_.
  if (filed != filed_ || inCells != filed_)
    return fmt::format("{} cell memberships recorded, {} expected, {} found", filed_, filed, inCells);
  return {};
}

}  // namespace sk
