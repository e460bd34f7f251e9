// Finds the people of one frame on the processing grid:
// 1. foreground cells: a reading above the floor, below head height, in front of the
//    background (or where no background is known yet);
// 2. components: neighbouring cells whose depths differ by less than the surface tolerance;
// 3. groups: components close to each other in 3-D (a head cut off from its body by a hole in
//    the depth, an arm cut off from the torso) are joined, closest first, but never two
//    groups that were different people in the last frame (an arm between two people joins
//    one of them);
// 4. heads: a group whose top has two heads (peaks with a clear dip between them, each as
//    wide as a head) is split between them, so two people standing close are two people;
// 5. a part is a person when it has human size: top 0.8 to 2.3 m above the floor, reaching
//    down to the floor, or at least head and shoulders of it (a head over wider shoulders) in
//    view above the bottom of the picture or above someone nearer who hides the rest, a surface
//    area, width and depth of a body,
//    and a narrow top (a head, not the back of a chair) unless the top is out of the picture;
//    a small part whose top is hidden behind someone nearer is a fragment, not a person. The
//    picture's edges are those of what the sensor sees (DepthGrid's view edges), which lie
//    inside the frame where it is re-projected from another camera.
// Storage is kept between frames: nothing is allocated once the first frames have been seen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/bodytrack/BackgroundModel.h"
#include "runtime/bodytrack/DepthGrid.h"

namespace bodytrack {

// Measurements of a set of grid cells, in floor axes.
struct CellStats {
  int cells = 0;
  float area = 0.0f;  // surface facing the sensor, m^2
  float minHeight = 1e9f;
  float maxHeight = -1e9f;
  float minLateral = 1e9f;
  float maxLateral = -1e9f;
  float minDistance = 1e9f;
  float maxDistance = -1e9f;
  double lateralSum = 0.0;
  double distanceSum = 0.0;
  int topRow = 1 << 30;
  int bottomRow = -1;
  int topCell = -1;  // the highest cell
  int leftColumn = 1 << 30;
  int rightColumn = -1;

  void Add(const DepthGrid& grid, int cell, float cellArea);
  void Add(const CellStats& other);
  float Width() const { return maxLateral - minLateral; }
  float MeanLateral() const { return cells > 0 ? static_cast<float>(lateralSum / cells) : 0.0f; }
  float MeanDistance() const { return cells > 0 ? static_cast<float>(distanceSum / cells) : 0.0f; }
};

// What the last frame found per cell: its player (0 nobody) and its depth (metres, 0 none).
// Both empty before the first frame.
struct LastFrame {
  std::span<const std::uint8_t> player;
  std::span<const float> z;
};

class PeopleFinder {
 public:
  static constexpr int kNone = -1;
  static constexpr int kMaxPeople = 16;

  void Resize(int cells);

  // Finds the people of a measured grid, `last` the last frame's. `cellAreaAt1m` is the
  // surface of one cell at 1 m (m^2). Without a trusted floor, heights are measured from the
  // lowest points seen, which may lie well above the floor: people are then not required to
  // reach head height.
  void Find(const DepthGrid& grid, const BackgroundModel& background, const LastFrame& last,
            float cellAreaAt1m, bool floorTrusted);

  int PeopleFound() const { return m_peopleFound; }
  const CellStats& Person(int person) const { return m_people[person]; }
  // Per cell the person found there (0..PeopleFound()-1) or kNone.
  const std::vector<std::int16_t>& CellPerson() const { return m_cellPerson; }

 private:
  struct Head {
    float lateral = 0.0f;
    float distance = 0.0f;
  };
  // A fixed-capacity list of the heads found on top of a group.
  struct Heads {
    std::array<Head, 8> items{};
    int count = 0;
    void clear() { count = 0; }
    std::size_t size() const { return static_cast<std::size_t>(count); }
    std::size_t max_size() const { return items.size(); }
    void push_back(Head h) { items[count++] = h; }
    Head& back() { return items[count - 1]; }
    const Head& operator[](int k) const { return items[k]; }
  };
  // Two near components and how far apart they lie on average along the floor.
  struct Join {
    float apart = 0.0f;
    std::int32_t a = 0;
    std::int32_t b = 0;
  };
  struct Group {
    CellStats stats;
    int firstPart = 0;
    Heads heads;  // none or one: the group is one part
  };

  void Label(const DepthGrid& grid, const BackgroundModel& background, const LastFrame& last,
             float cellAreaAt1m);
  void JoinNearComponents();
  void SplitByHeads(const DepthGrid& grid);
  void MeasureParts(const DepthGrid& grid, float cellAreaAt1m, bool floorTrusted);
  int Root(int component);
  int PartOf(const DepthGrid& grid, int cell) const;
  bool PlausiblePerson(const CellStats& stats) const;
  bool TopHidden(const DepthGrid& grid, const CellStats& stats) const;
  bool BottomHidden(const DepthGrid& grid, int part, const CellStats& stats) const;
  // Whether a part's top is a head over wider shoulders (from the bands measured per part).
  bool HeadAndShoulders(int part) const;

  std::vector<std::int32_t> m_component;  // per cell; kNone or the component
  std::vector<std::int32_t> m_queue;
  std::vector<CellStats> m_components;
  std::vector<std::int32_t> m_parent;    // joins of components
  std::vector<std::int32_t> m_groupOf;   // per component its group, or kNone
  std::vector<std::int32_t> m_joinable;  // components large enough to join
  std::vector<Join> m_joins;
  // Per component the player most of it was in the last frame, where the same surface was seen
  // (0 none); for a component that is the root of joined ones, that of the group.
  std::vector<std::int8_t> m_componentPlayer;
  std::vector<int> m_rootCells;           // per component that is a root: its group's cells
  std::vector<double> m_rootDistanceSum;  // and the sum of their distances
  std::vector<Group> m_groups;
  std::vector<float> m_profile;          // a group's highest cell per lateral bin
  std::vector<float> m_profileDistance;  // and that cell's distance
  std::vector<CellStats> m_parts;
  std::vector<float> m_topBandMin;  // per part, lateral extent of its top 12 cm
  std::vector<float> m_topBandMax;
  std::vector<float> m_shoulderBandMin;  // and of the band where shoulders would be
  std::vector<float> m_shoulderBandMax;
  std::vector<std::int16_t> m_partPerson;
  std::vector<std::int16_t> m_cellPerson;
  std::array<CellStats, kMaxPeople> m_people{};
  int m_peopleFound = 0;
};

}  // namespace bodytrack
