#include "runtime/bodytrack/PeopleFinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bodytrack {

namespace {

constexpr std::int32_t kUnvisited = -2;
constexpr int kMaxComponents = 4096;
constexpr int kMaxJoinable = 256;
constexpr int kMaxJoins = 4096;  // pairs of near components looked at, nearest first
constexpr int kPlayers = 7;      // no one, then the six slots' players

// Foreground lies below the tallest head.
constexpr float kCeilingM = 2.4f;

// Components smaller than this (m^2) are specks of noise.
constexpr float kSpeckAreaM2 = 0.003f;
// Components this close join: laterally, in height, and in distance.
constexpr float kJoinLateralGapM = 0.15f;
constexpr float kJoinHeightGapM = 0.35f;
constexpr float kJoinDistanceM = 0.5f;

// Heads in a group's top profile.
constexpr float kBinM = 0.04f;
constexpr int kMaxBins = 128;
constexpr int kPeakReachBins = 4;   // a head is the highest point within 16 cm
constexpr float kHeadDipM = 0.15f;  // between two heads the top drops this far
constexpr float kMinHeadSpacingM = 0.25f;
constexpr float kMinHeadWidthM = 0.1f;  // measured 10 cm below its top
constexpr float kMinSplitWidthM = 0.45f;

// Human size.
constexpr float kMinTopM = 0.8f;
constexpr float kMinTopOverLowestM = 0.6f;  // above the lowest points, floor unseen
constexpr float kMaxTopM = 2.3f;
constexpr float kMinExtentM = 0.5f;
// Of someone whose lower body is out of the picture or hidden behind someone nearer, head and
// shoulders suffice.
constexpr float kMinHeadAndShouldersM = 0.3f;
constexpr int kBelowBottomRows = 3;
// Head and shoulders: below a head 8-30 cm wide, 22-40 cm under the top, shoulders half as
// wide again and at least 20 cm.
constexpr float kMinHeadWidthBandM = 0.08f;
constexpr float kMaxHeadWidthBandM = 0.3f;
constexpr float kShoulderBandTopM = 0.22f;
constexpr float kShoulderBandBottomM = 0.4f;
constexpr float kMinShoulderWidthM = 0.2f;
constexpr float kShouldersOverHead = 1.5f;
constexpr float kMaxLowestM = 0.7f;
constexpr float kMinAreaM2 = 0.06f;
constexpr float kMinHiddenTopAreaM2 = 0.2f;  // a part whose top something nearer hides
constexpr int kAboveTopRows = 3;
constexpr float kHidingM = 0.3f;            // that much nearer than the top hides it
constexpr float kMinSideCutAreaM2 = 0.02f;  // someone coming in at the side of the picture
constexpr float kMaxAreaM2 = 3.0f;
constexpr float kMinWidthM = 0.12f;
constexpr float kMinSideCutWidthM = 0.03f;
constexpr float kMaxWidthM = 2.2f;
constexpr float kMaxDepthExtentM = 1.2f;
constexpr float kTopBandM = 0.12f;
constexpr float kMaxTopBandWidthM = 0.4f;

// Which edges of the sensor's view a part reaches (within a cell): the part goes on beyond
// them. The view's edges may slant (a levelled frame); the part reaches one where it comes
// within a cell of it anywhere along its extent.
struct EdgesReached {
  bool top = false;
  bool bottom = false;
  bool side = false;
};

EdgesReached Reached(const DepthGrid& grid, const CellStats& s) {
  int top = -1;
  int bottom = grid.height;
  for (int c = s.leftColumn; c <= s.rightColumn; ++c) {
    if (grid.viewTop[c] > grid.viewBottom[c]) continue;
    top = std::max<int>(top, grid.viewTop[c]);
    bottom = std::min<int>(bottom, grid.viewBottom[c]);
  }
  int left = -1;
  int right = grid.width;
  for (int r = s.topRow; r <= s.bottomRow; ++r) {
    if (grid.viewLeft[r] > grid.viewRight[r]) continue;
    left = std::max<int>(left, grid.viewLeft[r]);
    right = std::min<int>(right, grid.viewRight[r]);
  }
  return {s.topRow <= top + 1, s.bottomRow >= bottom - 1,
          s.leftColumn <= left + 1 || s.rightColumn >= right - 1};
}

}  // namespace

void CellStats::Add(const DepthGrid& grid, int cell, float cellArea) {
  const float h = grid.aboveFloor[cell];
  const float l = grid.lateral[cell];
  const float d = grid.distance[cell];
  const int row = cell / grid.width;
  const int column = cell % grid.width;
  ++cells;
  area += cellArea;
  if (h > maxHeight) topCell = cell;
  minHeight = std::min(minHeight, h);
  maxHeight = std::max(maxHeight, h);
  minLateral = std::min(minLateral, l);
  maxLateral = std::max(maxLateral, l);
  minDistance = std::min(minDistance, d);
  maxDistance = std::max(maxDistance, d);
  lateralSum += l;
  distanceSum += d;
  topRow = std::min(topRow, row);
  bottomRow = std::max(bottomRow, row);
  leftColumn = std::min(leftColumn, column);
  rightColumn = std::max(rightColumn, column);
}

void CellStats::Add(const CellStats& o) {
  cells += o.cells;
  area += o.area;
  if (o.maxHeight > maxHeight) topCell = o.topCell;
  minHeight = std::min(minHeight, o.minHeight);
  maxHeight = std::max(maxHeight, o.maxHeight);
  minLateral = std::min(minLateral, o.minLateral);
  maxLateral = std::max(maxLateral, o.maxLateral);
  minDistance = std::min(minDistance, o.minDistance);
  maxDistance = std::max(maxDistance, o.maxDistance);
  lateralSum += o.lateralSum;
  distanceSum += o.distanceSum;
  topRow = std::min(topRow, o.topRow);
  bottomRow = std::max(bottomRow, o.bottomRow);
  leftColumn = std::min(leftColumn, o.leftColumn);
  rightColumn = std::max(rightColumn, o.rightColumn);
}

void PeopleFinder::Resize(int cells) {
  m_component.assign(static_cast<std::size_t>(cells), kNone);
  m_queue.assign(static_cast<std::size_t>(cells), 0);
  m_cellPerson.assign(static_cast<std::size_t>(cells), kNone);
  m_components.reserve(kMaxComponents);
  m_parent.reserve(kMaxComponents);
  m_groupOf.reserve(kMaxComponents);
  m_joinable.reserve(kMaxJoinable);
  m_joins.reserve(kMaxJoins);
  m_componentPlayer.reserve(kMaxComponents);
  m_rootCells.reserve(kMaxComponents);
  m_rootDistanceSum.reserve(kMaxComponents);
  m_groups.reserve(kMaxJoinable);
  m_parts.reserve(kMaxJoinable * 5);
  m_topBandMin.reserve(kMaxJoinable * 5);
  m_topBandMax.reserve(kMaxJoinable * 5);
  m_shoulderBandMin.reserve(kMaxJoinable * 5);
  m_shoulderBandMax.reserve(kMaxJoinable * 5);
  m_partPerson.reserve(kMaxJoinable * 5);
  m_profile.reserve(kMaxBins);
  m_peopleFound = 0;
}

void PeopleFinder::Find(const DepthGrid& grid, const BackgroundModel& background,
                        const LastFrame& last, float cellAreaAt1m, bool floorTrusted) {
  Label(grid, background, last, cellAreaAt1m);
  JoinNearComponents();
  SplitByHeads(grid);
  MeasureParts(grid, cellAreaAt1m, floorTrusted);
}

void PeopleFinder::Label(const DepthGrid& grid, const BackgroundModel& background,
                         const LastFrame& last, float cellAreaAt1m) {
  const int cells = grid.Cells();
  const auto cellCount = static_cast<std::size_t>(cells);
  const bool followed = last.player.size() == cellCount && last.z.size() == cellCount;
  for (int i = 0; i < cells; ++i) {
    const float z = grid.point[i].z;
    const float h = grid.aboveFloor[i];
    const bool candidate =
        z != 0.0f && h > kFloorClearanceM && h < kCeilingM && background.Foreground(i, z);
    m_component[i] = candidate ? kUnvisited : kNone;
  }
  m_components.clear();
  m_componentPlayer.clear();
  const int width = grid.width;
  for (int seed = 0; seed < cells; ++seed) {
    if (m_component[seed] != kUnvisited) continue;
    if (static_cast<int>(m_components.size()) >= kMaxComponents) {
      m_component[seed] = kNone;
      continue;
    }
    const auto id = static_cast<std::int32_t>(m_components.size());
    m_components.emplace_back();
    CellStats& stats = m_components.back();
    int head = 0;
    int tail = 0;
    m_component[seed] = id;
    m_queue[tail++] = seed;
    std::array<int, kPlayers> players{};
    while (head < tail) {
      const int cell = m_queue[head++];
      const float z = grid.point[cell].z;
      stats.Add(grid, cell, cellAreaAt1m * z * z);
      const float tolerance = SurfaceTolerance(z);
      if (followed && std::fabs(last.z[cell] - z) < tolerance) {
        ++players[std::min<int>(last.player[cell], kPlayers - 1)];
      }
      const int column = cell % width;
      auto visit = [&](int next) {
        if (m_component[next] == kUnvisited && std::fabs(grid.point[next].z - z) < tolerance) {
          m_component[next] = id;
          m_queue[tail++] = next;
        }
      };
      if (column > 0) visit(cell - 1);
      if (column + 1 < width) visit(cell + 1);
      if (cell >= width) visit(cell - width);
      if (cell + width < cells) visit(cell + width);
    }
    // The person it belonged to in the last frame: most of what was someone's there, and at
    // least a quarter of it (the rest may be newly in view, or was behind it).
    int labelled = 0;
    int best = 0;
    for (int p = 1; p < kPlayers; ++p) {
      labelled += players[p];
      if (players[p] > players[best] || best == 0) best = p;
    }
    const bool belonged = 2 * players[best] > labelled && 4 * players[best] >= stats.cells;
    m_componentPlayer.push_back(static_cast<std::int8_t>(belonged ? best : 0));
  }
}

int PeopleFinder::Root(int component) {
  while (m_parent[component] != component) {
    m_parent[component] = m_parent[m_parent[component]];
    component = m_parent[component];
  }
  return component;
}

// Near components join, nearest in distance first; two groups that were different people in
// the last frame never join: an arm between a passer-by and someone further back goes to the
// nearer of them and does not chain the two into one.
void PeopleFinder::JoinNearComponents() {
  const auto count = static_cast<int>(m_components.size());
  m_parent.resize(count);
  m_groupOf.assign(count, kNone);
  m_joinable.clear();
  m_joins.clear();
  for (int c = 0; c < count; ++c) {
    m_parent[c] = c;
    if (m_components[c].area >= kSpeckAreaM2 && static_cast<int>(m_joinable.size()) < kMaxJoinable)
      m_joinable.push_back(c);
  }
  for (std::size_t i = 0; i < m_joinable.size(); ++i) {
    const CellStats& a = m_components[m_joinable[i]];
    for (std::size_t j = i + 1; j < m_joinable.size(); ++j) {
      const CellStats& b = m_components[m_joinable[j]];
      const float lateralGap = std::max(a.minLateral - b.maxLateral, b.minLateral - a.maxLateral);
      const float heightGap = std::max(a.minHeight - b.maxHeight, b.minHeight - a.maxHeight);
      const float apart = std::fabs(a.MeanDistance() - b.MeanDistance());
      if (lateralGap < kJoinLateralGapM && heightGap < kJoinHeightGapM && apart < kJoinDistanceM &&
          m_joins.size() < m_joins.capacity()) {
        m_joins.push_back({apart, m_joinable[i], m_joinable[j]});
      }
    }
  }
  std::sort(m_joins.begin(), m_joins.end(),
            [](const Join& x, const Join& y) { return x.apart < y.apart; });
  // Per root: the cells of its group and the sum of their distances.
  m_rootCells.resize(count);
  m_rootDistanceSum.resize(count);
  for (const std::int32_t c : m_joinable) {
    m_rootCells[c] = m_components[c].cells;
    m_rootDistanceSum[c] = m_components[c].distanceSum;
  }
  for (const Join& join : m_joins) {
    const int a = Root(join.a);
    const int b = Root(join.b);
    if (a == b) continue;
    const std::int8_t playerA = m_componentPlayer[a];
    const std::int8_t playerB = m_componentPlayer[b];
    if (playerA != 0 && playerB != 0 && playerA != playerB) continue;
    // Beside someone followed, what lies well behind or in front of them is not theirs.
    const double meanA = m_rootDistanceSum[a] / m_rootCells[a];
    const double meanB = m_rootDistanceSum[b] / m_rootCells[b];
    if ((playerA != 0 || playerB != 0) && std::fabs(meanA - meanB) >= kJoinDistanceM) continue;
    m_parent[a] = b;
    if (playerB == 0) m_componentPlayer[b] = playerA;
    m_rootCells[b] += m_rootCells[a];
    m_rootDistanceSum[b] += m_rootDistanceSum[a];
  }
  m_groups.clear();
  for (const std::int32_t c : m_joinable) {
    const int root = Root(c);
    if (m_groupOf[root] == kNone) {
      m_groupOf[root] = static_cast<std::int32_t>(m_groups.size());
      m_groups.emplace_back();
    }
    m_groups[m_groupOf[root]].stats.Add(m_components[c]);
  }
  for (const std::int32_t c : m_joinable) m_groupOf[c] = m_groupOf[Root(c)];
}

bool PeopleFinder::PlausiblePerson(const CellStats& s) const {
  return s.maxHeight >= kMinTopM && s.maxHeight <= kMaxTopM && s.area >= kMinAreaM2 &&
         s.Width() < static_cast<float>(kMaxBins) * kBinM;
}

// Splits groups whose top profile (the highest cell per 4 cm of lateral place) shows more
// than one head: peaks that are the highest point within 16 cm, at least a head wide, with
// the top dropping by kHeadDipM between neighbouring heads. Each cell of the group then goes
// to the nearest head on the floor plan (lateral place and distance), so someone standing
// half behind another keeps their own arm and shoulder.
void PeopleFinder::SplitByHeads(const DepthGrid& grid) {
  for (Group& group : m_groups) {
    group.heads.clear();
    const CellStats& s = group.stats;
    if (!PlausiblePerson(s) || s.Width() < kMinSplitWidthM) continue;
    const int bins = std::min(kMaxBins, static_cast<int>(s.Width() / kBinM) + 1);
    m_profile.assign(bins, -1.0f);
    m_profileDistance.assign(bins, 0.0f);
    const auto groupIndex = static_cast<std::int32_t>(&group - m_groups.data());
    const int cells = grid.Cells();
    for (int i = 0; i < cells; ++i) {
      const std::int32_t c = m_component[i];
      if (c < 0 || m_groupOf[c] != groupIndex) continue;
      const int bin =
          std::clamp(static_cast<int>((grid.lateral[i] - s.minLateral) / kBinM), 0, bins - 1);
      if (grid.aboveFloor[i] > m_profile[bin]) {
        m_profile[bin] = grid.aboveFloor[i];
        m_profileDistance[bin] = grid.distance[i];
      }
    }
    auto isHead = [&](int b) {
      const float top = m_profile[b];
      if (top < kMinTopM) return false;
      for (int k = std::max(0, b - kPeakReachBins); k <= std::min(bins - 1, b + kPeakReachBins);
           ++k) {
        if (m_profile[k] > top || (k < b && m_profile[k] == top)) return false;
      }
      int wide = 1;
      for (int k = b - 1; k >= 0 && m_profile[k] > top - 0.1f; --k) ++wide;
      for (int k = b + 1; k < bins && m_profile[k] > top - 0.1f; ++k) ++wide;
      return static_cast<float>(wide) * kBinM >= kMinHeadWidthM;
    };
    auto place = [&](int b) {
      return Head{s.minLateral + (static_cast<float>(b) + 0.5f) * kBinM, m_profileDistance[b]};
    };
    int current = -1;
    for (int b = 0; b < bins; ++b) {
      if (!isHead(b)) continue;
      if (current < 0) {
        current = b;
        group.heads.push_back(place(b));
        continue;
      }
      int dipBin = current + 1;
      for (int k = current + 1; k < b; ++k) {
        if (m_profile[k] < m_profile[dipBin]) dipBin = k;
      }
      const float lower = std::min(m_profile[current], m_profile[b]);
      const bool apart = static_cast<float>(b - current) * kBinM >= kMinHeadSpacingM &&
                         lower - m_profile[dipBin] >= kHeadDipM;
      if (apart && group.heads.size() < group.heads.max_size()) {
        group.heads.push_back(place(b));
        current = b;
      } else if (m_profile[b] > m_profile[current]) {
        group.heads.back() = place(b);
        current = b;
      }
    }
  }
  int parts = 0;
  for (Group& group : m_groups) {
    group.firstPart = parts;
    parts += std::max<int>(1, static_cast<int>(group.heads.size()));
  }
  m_parts.assign(parts, CellStats{});
}

// Whether a reading just above a part's highest cell lies clearly nearer: someone or
// something in front hides the part's top.
bool PeopleFinder::TopHidden(const DepthGrid& grid, const CellStats& s) const {
  const int row = s.topCell / grid.width;
  const int column = s.topCell % grid.width;
  const float hidingZ = grid.point[s.topCell].z - kHidingM;
  for (int r = std::max(0, row - kAboveTopRows); r < row; ++r) {
    for (int c = std::max(0, column - 1); c <= std::min(grid.width - 1, column + 1); ++c) {
      const float z = grid.point[r * grid.width + c].z;
      if (z != 0.0f && z < hidingZ) return true;
    }
  }
  return false;
}

// Whether, below most of a part's columns, a reading just under the part's lowest cell lies
// clearly nearer and belongs to someone found already: a person in front hides the part's
// lower body (a chair hidden behind a table is no one).
bool PeopleFinder::BottomHidden(const DepthGrid& grid, int part, const CellStats& s) const {
  int columns = 0;
  int hidden = 0;
  for (int c = s.leftColumn; c <= s.rightColumn; ++c) {
    int lowest = -1;
    for (int r = s.bottomRow; r >= s.topRow && lowest < 0; --r) {
      if (m_cellPerson[r * grid.width + c] == part) lowest = r;
    }
    if (lowest < 0) continue;
    ++columns;
    const float hidingZ = grid.point[lowest * grid.width + c].z - kHidingM;
    for (int r = lowest + 1; r <= std::min(grid.height - 1, lowest + kBelowBottomRows); ++r) {
      const int below = r * grid.width + c;
      const int belowPart = m_cellPerson[below];
      const float z = grid.point[below].z;
      if (z != 0.0f && z < hidingZ && belowPart != kNone && m_partPerson[belowPart] != kNone) {
        ++hidden;
        break;
      }
    }
  }
  return columns > 0 && 2 * hidden >= columns;
}

bool PeopleFinder::HeadAndShoulders(int part) const {
  const float head = m_topBandMax[part] - m_topBandMin[part];
  const float shoulders = m_shoulderBandMax[part] - m_shoulderBandMin[part];
  return head >= kMinHeadWidthBandM && head <= kMaxHeadWidthBandM &&
         shoulders >= std::max(kMinShoulderWidthM, kShouldersOverHead * head);
}

int PeopleFinder::PartOf(const DepthGrid& grid, int cell) const {
  const std::int32_t c = m_component[cell];
  if (c < 0) return kNone;
  const std::int32_t g = m_groupOf[c];
  if (g == kNone) return kNone;
  const Group& group = m_groups[g];
  int nearest = 0;
  float nearestDistance = 1e9f;
  for (int k = 0; k < static_cast<int>(group.heads.size()); ++k) {
    const float d = std::hypot(grid.lateral[cell] - group.heads[k].lateral,
                               grid.distance[cell] - group.heads[k].distance);
    if (d < nearestDistance) {
      nearest = k;
      nearestDistance = d;
    }
  }
  return group.firstPart + nearest;
}

void PeopleFinder::MeasureParts(const DepthGrid& grid, float cellAreaAt1m, bool floorTrusted) {
  const int cells = grid.Cells();
  for (int i = 0; i < cells; ++i) {
    const int part = PartOf(grid, i);
    m_cellPerson[i] = static_cast<std::int16_t>(part);
    if (part != kNone) {
      const float z = grid.point[i].z;
      m_parts[part].Add(grid, i, cellAreaAt1m * z * z);
    }
  }
  const auto parts = m_parts.size();
  m_topBandMin.assign(parts, 1e9f);
  m_topBandMax.assign(parts, -1e9f);
  m_shoulderBandMin.assign(parts, 1e9f);
  m_shoulderBandMax.assign(parts, -1e9f);
  for (int i = 0; i < cells; ++i) {
    const int part = m_cellPerson[i];
    if (part == kNone) continue;
    const float below = m_parts[part].maxHeight - grid.aboveFloor[i];
    if (below <= kTopBandM) {
      m_topBandMin[part] = std::min(m_topBandMin[part], grid.lateral[i]);
      m_topBandMax[part] = std::max(m_topBandMax[part], grid.lateral[i]);
    } else if (below >= kShoulderBandTopM && below <= kShoulderBandBottomM) {
      m_shoulderBandMin[part] = std::min(m_shoulderBandMin[part], grid.lateral[i]);
      m_shoulderBandMax[part] = std::max(m_shoulderBandMax[part], grid.lateral[i]);
    }
  }
  m_partPerson.assign(parts, kNone);
  m_peopleFound = 0;
  // Whole people first, then those whose lower body someone of them hides.
  for (const bool partial : {false, true}) {
    for (std::size_t p = 0; p < parts && m_peopleFound < kMaxPeople; ++p) {
      const CellStats& s = m_parts[p];
      if (m_partPerson[p] != kNone || s.cells == 0) continue;
      const EdgesReached cut = Reached(grid, s);
      const float minTop = floorTrusted ? kMinTopM : kMinTopOverLowestM;
      const bool bodySized =
          s.maxHeight >= minTop && s.maxHeight <= kMaxTopM &&
          s.maxHeight - s.minHeight >= kMinHeadAndShouldersM &&
          s.area >= (cut.side ? kMinSideCutAreaM2 : kMinAreaM2) && s.area <= kMaxAreaM2 &&
          s.Width() >= (cut.side ? kMinSideCutWidthM : kMinWidthM) && s.Width() <= kMaxWidthM &&
          s.maxDistance - s.minDistance <= kMaxDepthExtentM &&
          (cut.top || m_topBandMax[p] - m_topBandMin[p] <= kMaxTopBandWidthM);
      if (!bodySized) continue;
      // Down to the floor, or head and shoulders above the picture's bottom or above someone
      // nearer.
      const bool whole =
          (s.minHeight <= kMaxLowestM || cut.bottom) && s.maxHeight - s.minHeight >= kMinExtentM;
      const bool human = partial ? HeadAndShoulders(static_cast<int>(p)) &&
                                       (cut.bottom || BottomHidden(grid, static_cast<int>(p), s))
                                 : whole;
      if (!human || (s.area < kMinHiddenTopAreaM2 && TopHidden(grid, s))) continue;
      m_partPerson[p] = static_cast<std::int16_t>(m_peopleFound);
      m_people[m_peopleFound++] = s;
    }
  }
  for (int i = 0; i < cells; ++i) {
    const int part = m_cellPerson[i];
    if (part != kNone) m_cellPerson[i] = m_partPerson[part];
  }
}

}  // namespace bodytrack
