#include "runtime/bodytrack/FloorFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace bodytrack {

namespace {

constexpr int kSampleStep = 4;     // every 4th cell of every 4th row of the grid
constexpr float kInlierM = 0.03f;  // a point within this of the plane supports it
constexpr float kMinCameraHeightM = 0.2f;
constexpr float kMaxCameraHeightM = 3.5f;
constexpr float kMaxTiltCos = 0.94f;  // normals within about 20 degrees of the prior
constexpr int kMaxRefinePasses = 10;
constexpr float kLowestShare = 0.995f;
constexpr float kSameUpCos = 0.9994f;  // within 2 degrees
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
constexpr float kCoarseStepDeg = 4.0f;  // normals swept 20 degrees around the prior
constexpr int kCoarseReach = 5;
constexpr float kFineStepDeg = 1.0f;
constexpr int kFineReach = 3;
constexpr int kMinSupport = 150;           // sampled points on a trusted floor
constexpr float kMinSupportShare = 0.04f;  // of the sampled points with a reading
constexpr float kLowerPlaneShare = 0.4f;   // a lower plane this well supported is the floor
constexpr float kLowerPlaneGapM = 0.15f;
constexpr float kParallelCos = 0.996f;  // within 5 degrees

// Two unit vectors perpendicular to n and to each other.
void Perpendiculars(Vec3 n, Vec3& a, Vec3& b) {
  const Vec3 helper = std::fabs(n.x) < 0.9f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
  a = Normalize(Cross(helper, n));
  b = Cross(n, a);
}

// Solves the 3 x 3 system m x = r by Cramer's rule; false when it is singular.
bool Solve3(const std::array<double, 9>& m, const std::array<double, 3>& r,
            std::array<double, 3>& x) {
  auto det = [](const std::array<double, 9>& a) {
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
  };
  const double d = det(m);
  if (!(std::fabs(d) > 1e-12)) return false;
  for (int c = 0; c < 3; ++c) {
    std::array<double, 9> mc = m;
    for (int row = 0; row < 3; ++row) mc[row * 3 + c] = r[row];
    x[c] = det(mc) / d;
  }
  return true;
}

}  // namespace

FloorPlane FloorFit::Lowest() {
  m_scratch.clear();
  for (const Vec3& p : m_samples) m_scratch.push_back(-Dot(m_upPrior, p));
  if (!m_scratch.empty()) {
    // A few points read lower than anything there (reflections): the 99.5th percentile.
    const auto at =
        m_scratch.begin() +
        static_cast<std::ptrdiff_t>(kLowestShare * static_cast<float>(m_scratch.size() - 1));
    std::nth_element(m_scratch.begin(), at, m_scratch.end());
    m_lowest = std::clamp(*at, m_lowest, kMaxCameraHeightM);
  }
  FloorPlane out;
  out.normal = {m_upPrior.x, m_upPrior.y, m_upPrior.z};
  out.offset = m_lowest;
  return out;
}

int FloorFit::Support(Vec3 normal, float offset) const {
  int support = 0;
  for (const Vec3& p : m_samples) {
    support += std::fabs(Dot(normal, p) + offset) < kInlierM ? 1 : 0;
  }
  return support;
}

// A least-squares fit of the plane's supporting points, as heights over the plane's own two
// axes; with the normal fixed only the offset moves.
bool FloorFit::Refine(Candidate& plane, bool normalFixed) const {
  Vec3 a;
  Vec3 b;
  Perpendiculars(plane.normal, a, b);
  std::array<double, 9> m{};
  std::array<double, 3> r{};
  double heightSum = 0.0;
  int count = 0;
  for (const Vec3& p : m_samples) {
    const float h = Dot(plane.normal, p) + plane.offset;
    if (std::fabs(h) >= kInlierM) continue;
    const double pa = Dot(a, p);
    const double pb = Dot(b, p);
    m[0] += pa * pa;
    m[1] += pa * pb;
    m[2] += pa;
    m[4] += pb * pb;
    m[5] += pb;
    m[8] += 1.0;
    r[0] += pa * h;
    r[1] += pb * h;
    r[2] += h;
    heightSum += h;
    ++count;
  }
  if (count < 3) return false;
  if (normalFixed) {
    plane.offset -= static_cast<float>(heightSum / count);
  } else {
    m[3] = m[1];
    m[6] = m[2];
    m[7] = m[5];
    std::array<double, 3> x{};
    if (!Solve3(m, r, x)) return false;
    // h = x0 a + x1 b + x2 over the plane: the new plane is h - x0 a - x1 b - x2 = 0.
    const Vec3 raw = plane.normal - a * static_cast<float>(x[0]) - b * static_cast<float>(x[1]);
    const float length = Length(raw);
    plane.normal = raw * (1.0f / length);
    plane.offset = (plane.offset - static_cast<float>(x[2])) / length;
  }
  plane.support = Support(plane.normal, plane.offset);
  return true;
}

// The support of a plane with normal n for every offset, as a histogram of the offsets the
// samples would give; the best window of bins is the plane this normal supports best. A
// parallel plane clearly below it with a good share of its support wins instead (the floor
// under a large table).
FloorFit::Candidate FloorFit::BestOffset(Vec3 normal) {
  m_histogram.fill(0);
  for (const Vec3& p : m_samples) {
    const float offset = -Dot(normal, p);
    if (offset < kMinCameraHeightM || offset >= kMaxCameraHeightM) continue;
    const int bin = static_cast<int>((offset - kMinCameraHeightM) / kBinM);
    ++m_histogram[std::min(bin, kBins - 1)];
  }
  auto window = [this](int bin) {
    return m_histogram[bin - 1] + m_histogram[bin] + m_histogram[bin + 1];
  };
  int best = 1;
  for (int bin = 1; bin + 1 < kBins; ++bin) {
    if (window(bin) > window(best)) best = bin;
  }
  int chosen = best;
  const int gap = static_cast<int>(kLowerPlaneGapM / kBinM);
  for (int bin = best + gap; bin + 1 < kBins; ++bin) {
    if (window(bin) >= kLowerPlaneShare * static_cast<float>(window(best))) chosen = bin;
  }
  Candidate c;
  c.normal = normal;
  c.offset = kMinCameraHeightM + (static_cast<float>(chosen) + 0.5f) * kBinM;
  c.support = window(chosen);
  return c;
}

// Sweeps normals around the prior, coarsely and then finely around the best.
std::optional<FloorFit::Candidate> FloorFit::Search(Vec3 upPrior, bool normalFixed) {
  if (m_samples.size() < 3) return std::nullopt;
  if (normalFixed) return BestOffset(upPrior);
  Vec3 a;
  Vec3 b;
  Perpendiculars(upPrior, a, b);
  Candidate best = BestOffset(upPrior);
  auto sweep = [&](float centreA, float centreB, float stepDeg, int reach) {
    Candidate found = best;
    for (int i = -reach; i <= reach; ++i) {
      for (int j = -reach; j <= reach; ++j) {
        const float tiltA = centreA + static_cast<float>(i) * stepDeg;
        const float tiltB = centreB + static_cast<float>(j) * stepDeg;
        const Vec3 normal = Normalize(upPrior + a * std::tan(tiltA * kRadiansPerDegree) +
                                      b * std::tan(tiltB * kRadiansPerDegree));
        const Candidate c = BestOffset(normal);
        if (c.support > found.support) found = c;
      }
    }
    best = found;
  };
  sweep(0.0f, 0.0f, kCoarseStepDeg, kCoarseReach);
  const float bestA =
      std::atan(Dot(best.normal, a) / Dot(best.normal, upPrior)) / kRadiansPerDegree;
  const float bestB =
      std::atan(Dot(best.normal, b) / Dot(best.normal, upPrior)) / kRadiansPerDegree;
  sweep(bestA, bestB, kFineStepDeg, kFineReach);
  return best;
}

FloorPlane FloorFit::Fit(const DepthGrid& grid, const std::optional<Vec3>& gravity) {
  m_samples.clear();
  for (int row = kSampleStep / 2; row < grid.height; row += kSampleStep) {
    for (int column = kSampleStep / 2; column < grid.width; column += kSampleStep) {
      const Vec3 p = grid.point[static_cast<std::size_t>(row) * grid.width + column];
      if (p.z != 0.0f) m_samples.push_back(p);
    }
  }
  const bool normalFixed = gravity.has_value();
  const Vec3 upPrior = gravity ? *gravity * -1.0f : Vec3{0.0f, 1.0f, 0.0f};
  if (Dot(upPrior, m_upPrior) < kSameUpCos) m_lowest = 0.0f;
  m_upPrior = upPrior;
  const int needed = std::max(
      kMinSupport, static_cast<int>(kMinSupportShare * static_cast<float>(m_samples.size())));

  std::optional<Candidate> plane;
  if (m_last && (!normalFixed || Dot(m_last->normal, upPrior) > 0.9999f)) {
    Candidate kept = *m_last;
    kept.support = Support(kept.normal, kept.offset);
    if (kept.support >= needed) plane = kept;
  }
  if (!plane) plane = Search(upPrior, normalFixed);
  // Each pass takes in the points the better plane now reaches; stop when none are gained.
  for (int pass = 0; plane && pass < kMaxRefinePasses; ++pass) {
    Candidate refined = *plane;
    if (!Refine(refined, normalFixed)) {
      if (pass == 0) plane.reset();
      break;
    }
    const bool gained = refined.support > plane->support;
    plane = refined;
    if (!gained) break;
  }
  FloorPlane out;
  if (!plane || plane->support < needed || Dot(plane->normal, upPrior) < kMaxTiltCos ||
      plane->offset < kMinCameraHeightM || plane->offset > kMaxCameraHeightM) {
    m_last.reset();
    return out;
  }
  m_last = plane;
  out.normal = {plane->normal.x, plane->normal.y, plane->normal.z};
  out.offset = plane->offset;
  out.trusted = true;
  return out;
}

}  // namespace bodytrack
