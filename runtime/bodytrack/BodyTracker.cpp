// The tracker's frame: grid points, floor, people on the grid, tracks and skeletons, then the
// player index of every pixel and what the background learns from this frame.
#include "runtime/bodytrack/BodyTracker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "runtime/bodytrack/BackgroundModel.h"
#include "runtime/bodytrack/DepthGrid.h"
#include "runtime/bodytrack/FloorFit.h"
#include "runtime/bodytrack/PeopleFinder.h"
#include "runtime/bodytrack/SkeletonFit.h"
#include "runtime/bodytrack/Tracks.h"

namespace bodytrack {

using namespace runtime;

namespace {

// Frames larger than this are refused: nothing the sensor sends comes near it.
constexpr long long kMaxPixels = 4096LL * 4096LL;

// Wraps std::isfinite so the intrinsics and gravity checks below read as one expression; NaN and
// both infinities count as not finite.
bool Finite(float v) {
  return std::isfinite(v);
}

// fx and fy must be positive as well as finite, because Track and the pixel loops divide by them
// and cellAreaAt1m divides by their product; cx and cy need only be finite.
bool UsableIntrinsics(const Intrinsics& k) {
  return Finite(k.fx) && Finite(k.fy) && Finite(k.cx) && Finite(k.cy) && k.fx > 0.0f && k.fy > 0.0f;
}

// Gravity as a unit vector, when one is given and usable.
std::optional<Vec3> Gravity(const DepthFrame& frame) {
  // The vector is scaled to unit length even though callers are told to pass one, so a slightly
  // scaled accelerometer reading still gives a direction; for example (0, -2, 0) becomes (0, -1,
  // 0). Vectors shorter than 0.5, or of non-finite length, give no gravity at all.
  if (!frame.gravity) return std::nullopt;
  const Vec3 g{(*frame.gravity)[0], (*frame.gravity)[1], (*frame.gravity)[2]};
  const float length = Length(g);
  if (!Finite(length) || length < 0.5f) return std::nullopt;
  return g * (1.0f / length);
}

}  // namespace

// Everything carried from frame to frame. width and height are fixed by the first usable frame,
// and every per-cell buffer is sized from them once, in Size.
struct BodyTracker::State {
  int width = 0;  // of the first usable frame; 0 before it
  int height = 0;
  std::uint32_t frames = 0;
  DepthGrid grid;
  FloorFit floor;
  BackgroundModel background;
  PeopleFinder finder;
  Tracks tracks;
  // Between frames this still holds the previous frame's players: Track hands it to the finder
  // before clearing and refilling it.
  std::vector<std::uint8_t> cellPlayer;  // per grid cell: 0 nobody, else slot + 1
  std::vector<float> lastZ;              // per grid cell the last frame's depth
  std::vector<int> rowFirst;             // per grid row the first and last column with a
  std::vector<int> rowLast;              // player (first > last: none)
  std::vector<std::int32_t> slotCells;   // the cells of each slot, slot after slot
  // Slot s owns slotCells[slotStart[s]] up to slotStart[s + 1]; an empty slot has equal bounds.
  std::array<int, NUI_SKELETON_COUNT + 1> slotStart{};
  // Replayed by Track while a track is held and keeps the same tracking id.
  std::array<NUI_SKELETON_DATA, NUI_SKELETON_COUNT> lastSkeleton{};  // per slot, last fitted

  bool Usable(const DepthFrame& frame) const;
  void Size(int frameWidth, int frameHeight);
  void CollectSlotCells();
  void LabelPixels(const DepthFrame& frame, const FloorAxes& axes,
                   std::vector<std::uint8_t>& playerIndex) const;
};

// After the first usable frame, only frames of that same size pass, because the grid and every
// per-cell vector were sized for it. width 0 means no frame has been accepted yet.
bool BodyTracker::State::Usable(const DepthFrame& frame) const {
  if (frame.depthMm == nullptr || frame.width < 2 || frame.height < 2 ||
      static_cast<long long>(frame.width) * frame.height > kMaxPixels ||
      !UsableIntrinsics(frame.intrinsics)) {
    return false;
  }
  return width == 0 || (frame.width == width && frame.height == height);
}

// Runs once, on the first usable frame. rowFirst 0 and rowLast -1 mark every row as having no
// player until Track fills them.
void BodyTracker::State::Size(int frameWidth, int frameHeight) {
  width = frameWidth;
  height = frameHeight;
  grid.Resize(width, height);
  background.Resize(grid.Cells());
  finder.Resize(grid.Cells());
  cellPlayer.assign(static_cast<std::size_t>(grid.Cells()), 0);
  lastZ.assign(static_cast<std::size_t>(grid.Cells()), 0.0f);
  rowFirst.assign(static_cast<std::size_t>(grid.height), 0);
  rowLast.assign(static_cast<std::size_t>(grid.height), -1);
  slotCells.assign(static_cast<std::size_t>(grid.Cells()), 0);
}

// A counting sort of cells by slot. If slot 0 has 3 cells and slot 1 has 2, slotStart becomes 0,
// 3, 5, 5, and so on. Each slot's cells come out in increasing cell index. Cells with player 0 are
// counted but never placed.
void BodyTracker::State::CollectSlotCells() {
  std::array<int, NUI_SKELETON_COUNT + 1> count{};
  const int cells = grid.Cells();
  for (int i = 0; i < cells; ++i) ++count[cellPlayer[i]];
  slotStart[0] = 0;
  for (int s = 0; s < NUI_SKELETON_COUNT; ++s) slotStart[s + 1] = slotStart[s] + count[s + 1];
  std::array<int, NUI_SKELETON_COUNT> next{};
  std::copy_n(slotStart.begin(), NUI_SKELETON_COUNT, next.begin());
  for (int i = 0; i < cells; ++i) {
    const int player = cellPlayer[i];
    if (player != 0) slotCells[next[player - 1]++] = i;
  }
}

// Every pixel takes the player of the nearest grid cell around it whose depth matches its own,
// as long as the pixel is above the floor: silhouettes come out at full resolution. Only the
// columns between a row's first and last player cells are looked at.
void BodyTracker::State::LabelPixels(const DepthFrame& frame, const FloorAxes& axes,
                                     std::vector<std::uint8_t>& playerIndex) const {
  const Intrinsics& k = frame.intrinsics;
  const float invFx = 1.0f / k.fx;
  const float invFy = 1.0f / k.fy;
  for (int v = 0; v < height; ++v) {
    // row0 and row1 are the grid rows around pixel row v. For v = 2*kStep both are row 2; for v =
    // 2*kStep + 1 they are rows 2 and 3. row1 is clamped at the last grid row.
    const int row0 = v / DepthGrid::kStep;
    const int row1 = std::min(row0 + (v % DepthGrid::kStep != 0 ? 1 : 0), grid.height - 1);
    const std::uint16_t* depth = frame.depthMm + static_cast<std::size_t>(v) * width;
    std::uint8_t* out = playerIndex.data() + static_cast<std::size_t>(v) * width;
    const float yPerZ = -(static_cast<float>(v) - k.cy) * invFy;
    // The span is widened by kStep - 1 pixels on each side, to reach pixels between a player cell
    // and its unlabelled neighbour. A row pair with no player (rowFirst = grid.width, rowLast =
    // -1) gives last = -1, so the loop below does not run.
    const int first = std::max(
        0, std::min(rowFirst[row0], rowFirst[row1]) * DepthGrid::kStep - (DepthGrid::kStep - 1));
    const int last = std::min(width - 1, std::max(rowLast[row0], rowLast[row1]) * DepthGrid::kStep +
                                             (DepthGrid::kStep - 1));
    // The whole row is cleared first because only columns between first and last are visited.
    std::fill(out, out + width, 0);
    for (int u = first; u <= last; ++u) {
      const int column0 = u / DepthGrid::kStep;
      const int column1 = std::min(column0 + (u % DepthGrid::kStep != 0 ? 1 : 0), grid.width - 1);
      const std::array<int, 4> around = {row0 * grid.width + column0, row0 * grid.width + column1,
                                         row1 * grid.width + column0, row1 * grid.width + column1};
      // Testing the four corners first avoids reading and converting depth where no player is
      // near.
      if ((cellPlayer[around[0]] | cellPlayer[around[1]] | cellPlayer[around[2]] |
           cellPlayer[around[3]]) == 0) {
        continue;
      }
      const float z = DepthM(depth[u]);
      if (z == 0.0f) continue;
      std::uint8_t best = 0;
      float bestGap = 0.0f;
      // Picks the nearest corner in depth among those within the surface tolerance of its own
      // depth. On a tie the first corner in order wins; repeated corners at the grid edge change
      // nothing.
      for (const int cell : around) {
        if (cellPlayer[cell] == 0) continue;
        const float cellZ = grid.point[cell].z;
        const float gap = std::fabs(z - cellZ);
        if (gap < SurfaceTolerance(cellZ) && (best == 0 || gap < bestGap)) {
          best = cellPlayer[cell];
          bestGap = gap;
        }
      }
      if (best == 0) continue;
      const Vec3 p{(static_cast<float>(u) - k.cx) * invFx * z, yPerZ * z, z};
      // Pixels within kFloorClearanceM of the floor stay unlabelled even when their depth matches
      // a player.
      if (Dot(axes.up, p) + axes.floorOffset > kFloorClearanceM) out[u] = best;
    }
  }
}

// State stays behind a pointer, and the destructor is defined here where State is complete, as
// std::unique_ptr of an incomplete type requires.
BodyTracker::BodyTracker() : m_state(std::make_unique<State>()) {}

BodyTracker::~BodyTracker() = default;

// out is reset before anything else, so every path leaves it fully written. frameNumber advances
// even for frames that are refused.
void BodyTracker::Track(const DepthFrame& frame, BodyFrame& out) {
  State& s = *m_state;
  out.floor = FloorPlane{};
  out.skeletons = NUI_SKELETON_FRAME{};
  out.skeletons.timeStamp = frame.timeStampMs;
  out.skeletons.frameNumber = ++s.frames;
  // A refused frame changes no state. playerIndex gets the frame's size if that size is plausible,
  // and is empty otherwise.
  if (!s.Usable(frame)) {
    const bool sized = frame.width > 0 && frame.height > 0 &&
                       static_cast<long long>(frame.width) * frame.height <= kMaxPixels;
    out.playerIndex.assign(sized ? static_cast<std::size_t>(frame.width) * frame.height : 0, 0);
    return;
  }
  if (s.width == 0) s.Size(frame.width, frame.height);
  out.playerIndex.resize(static_cast<std::size_t>(s.width) * s.height);

  s.grid.Load(frame);
  out.floor = s.floor.Fit(s.grid, Gravity(frame));
  if (out.floor.trusted) {
    out.skeletons.vFloorClipPlane = {out.floor.normal[0], out.floor.normal[1], out.floor.normal[2],
                                     out.floor.offset};
  }
  // Without a floor in sight, people are measured from the lowest points seen.
  if (!out.floor.trusted) out.floor = s.floor.Lowest();
  // An offset of 0 means no floor and no lowest points, so no one is searched for; every cell then
  // learns as background below.
  if (out.floor.offset > 0.0f) {
    const FloorAxes axes = MakeFloorAxes(
        {out.floor.normal[0], out.floor.normal[1], out.floor.normal[2]}, out.floor.offset);
    s.grid.Measure(axes);
    const float cellAreaAt1m = static_cast<float>(DepthGrid::kStep * DepthGrid::kStep) /
                               (frame.intrinsics.fx * frame.intrinsics.fy);
    // The cells' players and depths are still the last frame's.
    s.finder.Find(s.grid, s.background, {s.cellPlayer, s.lastZ}, cellAreaAt1m, out.floor.trusted);
    std::fill(s.cellPlayer.begin(), s.cellPlayer.end(), 0);
    std::array<std::int8_t, PeopleFinder::kMaxPeople> slotOfPerson{};
    s.tracks.Assign(s.finder, frame.timeStampMs, slotOfPerson);

    const std::vector<std::int16_t>& cellPerson = s.finder.CellPerson();
    for (int row = 0; row < s.grid.height; ++row) {
      s.rowFirst[row] = s.grid.width;
      s.rowLast[row] = -1;
      for (int column = 0; column < s.grid.width; ++column) {
        const int i = row * s.grid.width + column;
        const int person = cellPerson[i];
        // Cells of no person, or of a person Assign gave no slot (negative), stay 0.
        if (person < 0 || slotOfPerson[person] < 0) continue;
        s.cellPlayer[i] = static_cast<std::uint8_t>(slotOfPerson[person] + 1);
        s.rowFirst[row] = std::min(s.rowFirst[row], column);
        s.rowLast[row] = column;
      }
    }
    s.CollectSlotCells();
    for (int slot = 0; slot < NUI_SKELETON_COUNT; ++slot) {
      const bodytrack::Track& track = s.tracks.Slot(slot);
      const int first = s.slotStart[slot];
      const int last = s.slotStart[slot + 1];
      NUI_SKELETON_DATA& data = out.skeletons.skeletonData[slot];
      // A held track replays its last fitted skeleton only if the slot still carries the same id,
      // so a slot taken over by a new id never shows someone else's joints.
      if (track.held && s.lastSkeleton[slot].trackingId == track.id) {
        data = s.lastSkeleton[slot];
        data.trackingState = track.full ? NUI_SKELETON_TRACKED : NUI_SKELETON_POSITION_ONLY;
        // Where they were, not measured in this frame.
        for (auto& state : data.skeletonPositionTrackingState) {
          if (state == NUI_SKELETON_POSITION_TRACKED) state = NUI_SKELETON_POSITION_INFERRED;
        }
        continue;
      }
      // A slot with no cells this frame cannot be fitted and stays empty.
      if (!track.seen || first == last) continue;
      data.trackingState = track.full ? NUI_SKELETON_TRACKED : NUI_SKELETON_POSITION_ONLY;
      data.trackingId = track.id;
      FitSkeleton(s.grid, axes, frame,
                  std::span<const std::int32_t>(s.slotCells.data() + first, last - first),
                  track.full, data);
      s.lastSkeleton[slot] = data;
    }
    s.LabelPixels(frame, axes, out.playerIndex);
  } else {
    std::fill(s.cellPlayer.begin(), s.cellPlayer.end(), 0);
    std::fill(out.playerIndex.begin(), out.playerIndex.end(), 0);
  }

  // The background learns after labelling, so this frame's people are kept out of it. lastZ is
  // saved for the next frame's Find.
  const int cells = s.grid.Cells();
  for (int i = 0; i < cells; ++i) {
    s.background.Learn(i, s.grid.point[i].z, s.cellPlayer[i] != 0, frame.timeStampMs);
    s.lastZ[i] = s.grid.point[i].z;
  }
}

}  // namespace bodytrack
