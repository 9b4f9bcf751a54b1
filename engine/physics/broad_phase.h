// The broad phase of the physics world: a hashed uniform grid of bounding boxes. An entry lists itself in
// every cell its box touches; boxes touching more than kMaxCells cells go to one shared list that every query
// also walks, so one long ground box costs a single test per query. A box a few cells long (a shade zone
// deeper than four cells) is filed in its cells, so queries elsewhere never meet it. Updating an entry touches
// the grid only when its cell range changes, so resting and slowly moving entries cost nothing here.
// Queries report each entry at most once, and only entries whose box overlaps the query.
#pragma once

#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sk {

class BroadPhase {
 public:
  explicit BroadPhase(float cellSize = 4.f);

  float CellSize() const { return cellSize_; }
  // Re-files every entry; non-positive or non-finite sizes are refused (false).
  bool SetCellSize(float size);

  // Ids are small integers chosen by the caller (slots); an id is either present or not.
  void Insert(uint32_t id, const Aabb& box);
  void Update(uint32_t id, const Aabb& box);
  void Remove(uint32_t id);
  bool Contains(uint32_t id) const { return id < entries_.size() && entries_[id].live; }
  size_t Count() const { return count_; }

  // fn(id) for every entry whose box overlaps `box`. The box may reach to infinity along any axis: only the
  // cells inside the filed entries' bounds are walked.
  template <class F>
  void Query(const Aabb& box, F&& fn);
  // Walks the cells along the ray nearest first. fn(id) tests the entry and returns the distance of the
  // nearest hit found so far (infinity for none); the walk stops once no farther cell can beat it.
  template <class F>
  void QueryRay(Vec3 origin, Vec3 direction, float maxDistance, F&& fn);

  // Empty when the cells and the entries agree; otherwise what is wrong, for tests.
  std::string Validate() const;

 private:
  struct Range {
    int32_t lo[3], hi[3];
    bool operator==(const Range&) const = default;
  };
  struct Entry {
    Aabb box;
    Range range{};
    uint32_t stamp = 0;
    bool live = false;
    bool big = false;  // in big_ instead of the cells
  };
  struct Cell {
    uint64_t key;
    std::vector<uint32_t> ids;
  };
  static constexpr int64_t kMaxCells = 64;  // cells an entry may touch before it counts as big
  static constexpr int32_t kCoordLimit = (1 << 20) - 1;

  int32_t CellCoord(float v) const {
    float c = std::floor(v * inverse_);
    if (!(c > -kCoordLimit)) return -kCoordLimit;  // also catches NaN
    if (c > kCoordLimit) return kCoordLimit;
    return static_cast<int32_t>(c);
  }
  Range RangeOf(const Aabb& box) const;
  static bool Finite(const Aabb& box);
  static uint64_t Key(int32_t x, int32_t y, int32_t z) {
    return (static_cast<uint64_t>(x + kCoordLimit) << 42) | (static_cast<uint64_t>(y + kCoordLimit) << 21) |
           static_cast<uint64_t>(z + kCoordLimit);
  }
  const Cell* FindCell(uint64_t key) const;
  Cell& CellFor(uint64_t key);
  void Grow();
  void File(uint32_t id);
  void Unfile(uint32_t id);
  uint32_t NextStamp();
  template <class F>
  void Visit(uint32_t id, const Aabb& box, F& fn) {
    Entry& e = entries_[id];
    if (e.stamp == stamp_) return;
    e.stamp = stamp_;
    if (e.box.Overlaps(box)) fn(id);
  }

  float cellSize_;
  float inverse_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> big_;
  std::vector<Cell> cells_;
  std::vector<int32_t> table_;  // open addressing into cells_, -1 for empty
  size_t count_ = 0;
  size_t filed_ = 0;  // cell memberships, to pick the cheaper way through a wide query
  uint32_t stamp_ = 0;
  Aabb bounds_{Vec3(kInfinity), Vec3(-kInfinity)};  // of every filed entry; grows only
};

template <class F>
void BroadPhase::Query(const Aabb& box, F&& fn) {
  NextStamp();
  for (uint32_t id : big_) Visit(id, box, fn);
  // Every filed entry lies inside bounds_, so cells outside them hold nothing the box can meet.
  const Aabb inside{glm::max(box.min, bounds_.min), glm::min(box.max, bounds_.max)};
  if (!Finite(inside)) return;  // nothing filed, or NaN in the box
  for (int i = 0; i < 3; ++i)
    if (inside.min[i] > inside.max[i]) return;
  Range r = RangeOf(inside);
  uint64_t span = 1;
  for (int i = 0; i < 3; ++i) span *= static_cast<uint64_t>(r.hi[i] - r.lo[i] + 1);
  if (span > filed_ + cells_.size()) {
    // A query wider than the grid's contents: walking every entry is cheaper than walking empty cells.
    for (uint32_t id = 0; id < entries_.size(); ++id)
      if (entries_[id].live && !entries_[id].big) Visit(id, box, fn);
    return;
  }
  for (int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
    for (int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
      for (int32_t z = r.lo[2]; z <= r.hi[2]; ++z)
        if (const Cell* c = FindCell(Key(x, y, z)))
          for (uint32_t id : c->ids) Visit(id, box, fn);
}

template <class F>
void BroadPhase::QueryRay(Vec3 o, Vec3 d, float maxDistance, F&& fn) {
  NextStamp();
  float best = kInfinity;
  auto test = [&](uint32_t id) {
    Entry& e = entries_[id];
    if (e.stamp == stamp_) return;
    e.stamp = stamp_;
    float t = fn(id);
    if (t < best) best = t;
  };
  for (uint32_t id : big_) test(id);
  // Clip the ray to the filed entries' bounds; outside them there is nothing to walk.
  float t0 = 0.f, t1 = maxDistance;
  for (int i = 0; i < 3; ++i) {
    if (!(bounds_.min[i] <= bounds_.max[i])) return;
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < bounds_.min[i] || o[i] > bounds_.max[i]) return;
      continue;
    }
    float a = (bounds_.min[i] - o[i]) / d[i], b = (bounds_.max[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return;
  }
  Range limit = RangeOf(bounds_);
  Vec3 p = o + d * t0;
  int32_t cell[3], step[3];
  float tMax[3], tDelta[3];
  for (int i = 0; i < 3; ++i) {
    cell[i] = std::clamp(CellCoord(p[i]), limit.lo[i], limit.hi[i]);
    if (d[i] > 1e-12f) {
      step[i] = 1;
      tMax[i] = ((static_cast<float>(cell[i]) + 1.f) * cellSize_ - o[i]) / d[i];
      tDelta[i] = cellSize_ / d[i];
    } else if (d[i] < -1e-12f) {
      step[i] = -1;
      tMax[i] = (static_cast<float>(cell[i]) * cellSize_ - o[i]) / d[i];
      tDelta[i] = -cellSize_ / d[i];
    } else {
      step[i] = 0;
      tMax[i] = kInfinity;
      tDelta[i] = kInfinity;
    }
  }
  for (;;) {
    if (const Cell* c = FindCell(Key(cell[0], cell[1], cell[2])))
      for (uint32_t id : c->ids) test(id);
    int axis = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
    float exit = tMax[axis];
    if (best <= exit || exit > t1) return;
    cell[axis] += step[axis];
    if (cell[axis] < limit.lo[axis] || cell[axis] > limit.hi[axis]) return;
    tMax[axis] += tDelta[axis];
  }
}

}  // namespace sk
