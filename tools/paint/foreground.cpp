#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "paint/fixed_math.h"
#include "paint/fractal.h"
#include "paint/layers.h"
#include "paint/random.h"
#include "paint/scene.h"

namespace paint {

namespace {

// A needle of rock: tip row, column and row of its foot, half width at the foot, how far
// the tip leans sideways, and how strongly its flanks bulge into knots.
struct Spire {
  int x;
  int top;
  int foot;
  int halfWidth;
  int lean;
  int knots;
};

// A glowing reed: column of its foot on the shore, height in rows and sideways bend of its tip.
struct Reed {
  int x;
  int height;
  int bend;
};

// A rocky outcrop: the columns it spans and the row its crest reaches at the outer end.
struct Outcrop {
  int from;
  int to;
  int crestRow;
};

constexpr std::array<Outcrop, 2> kOutcrops{{{0, 112, 128}, {402, 515, 124}}};

constexpr std::array<Spire, 7> kSpires{{
    {27, 22, 150, 8, 5, 2},
    {55, 70, 160, 6, -3, 2},
    {9, 92, 150, 5, 2, 1},
    {76, 122, 172, 4, 1, 1},
    {490, 34, 150, 8, -5, 2},
    {509, 96, 150, 5, -1, 1},
    {438, 132, 176, 4, -1, 1},
}};

constexpr std::array<Reed, 14> kReeds{{
    {118, 22, 2},
    {124, 31, -1},
    {131, 17, 3},
    {268, 16, -2},
    {276, 27, 2},
    {283, 20, -1},
    {290, 33, 1},
    {298, 18, 3},
    {360, 24, -2},
    {369, 30, 1},
    {376, 19, 3},
    {392, 26, -2},
    {398, 16, 1},
    {386, 21, -1},
}};

// A lantern tree: foot on the outcrop, crown row, and how far the crown leans sideways.
struct Tree {
  int x;
  int foot;
  int crown;
  int lean;
};

// A branch of the tree: how many rows it climbs from the top of the trunk and how far
// sideways it reaches when it meets the canopy.
struct Branch {
  int rise;
  int reach;
};

constexpr Tree kTree{458, 156, 80, -8};
constexpr int kCanopyHalfWidth = 27;
constexpr int kCanopyRows = 10;
// Row of the canopy's underside, where the branches meet it.
constexpr int kCanopyBase = kTree.crown - 14;

constexpr std::array<Branch, 5> kBranches{{{14, -20}, {10, -9}, {12, 6}, {16, 17}, {8, 1}}};

// A mask over the panorama marking what belongs to the foreground.
class Mask {
 public:
  Mask() : cells_(static_cast<std::size_t>(kPanoramaWidth) * kPanoramaHeight, 0) {}

  // Marks (x, y) as solid; positions outside the panorama are ignored.
  void set(int x, int y) {
    if (x >= 0 && y >= 0 && x < kPanoramaWidth && y < kPanoramaHeight) cells_[index(x, y)] = 1;
  }
  // Returns true if (x, y) is solid; outside the panorama counts as empty.
  bool solid(int x, int y) const {
    return x >= 0 && y >= 0 && x < kPanoramaWidth && y < kPanoramaHeight &&
           cells_[index(x, y)] != 0;
  }

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kPanoramaWidth + x;
  }
  std::vector<std::uint8_t> cells_;
};

// Marks a spire: a curved axis, flanks that widen towards the foot with a few knots, and
// edges roughened by midpoint displacement so no two spires share an outline.
void addSpire(Mask& mask, const Spire& s, Random& rng) {
  const int span = s.foot - s.top;
  const std::vector<int> leftEdge = midpointLine(span + 1, 24, 62, rng);
  const std::vector<int> rightEdge = midpointLine(span + 1, 24, 62, rng);
  for (int y = s.top; y < kPanoramaHeight; ++y) {
    const int t = std::min(span, y - s.top);
    const int t1024 = t * 1024 / span;
    // Width grows like a square root: a slim needle above a solid, flaring foot.
    const int root = static_cast<int>(isqrt(static_cast<std::int64_t>(t1024) * 1024));
    int width16 = s.halfWidth * root / 64;
    width16 +=
        s.knots * 16 * std::max(0, sin1024(t1024 * 900 / 1024 + s.x * 7)) / 1024 * root / 1024;
    width16 = std::max(width16, 8);
    // The axis bows: the tip leans, the foot stands straight.
    const int rest = 1024 - t1024;
    const int centre16 = s.x * 16 + s.lean * 16 * rest / 1024 * rest / 1024;
    const int i = std::min(t, span);
    const int left = (centre16 - width16 + leftEdge[i]) / 16;
    const int right = (centre16 + width16 + rightEdge[i]) / 16;
    for (int x = left; x <= right; ++x) mask.set(x, y);
  }
}

// Marks an outcrop: a rough crest that rises from the shore to crestRow at the outer end.
void addOutcrop(Mask& mask, const Outcrop& o, Random& rng) {
  const int span = o.to - o.from;
  const std::vector<int> rough = midpointLine(span, 10, 58, rng);
  for (int i = 0; i < span; ++i) {
    // Distance from the panorama edge the outcrop leans against.
    const int fromEdge = o.from == 0 ? i : span - 1 - i;
    const int t = fromEdge * 1024 / span;
    const int crest = o.crestRow + (kPanoramaHeight - 4 - o.crestRow) * t / 1024 * t / 1024;
    for (int y = std::max(0, crest + rough[i] / 2); y < kPanoramaHeight; ++y) {
      mask.set(o.from + i, y);
    }
  }
}

// Marks the lantern tree: a trunk that thins and bends towards its crown, branches that
// fork up from it, and a wide umbrella canopy with a ragged underside.
void addTree(Mask& mask) {
  const int span = kTree.foot - kTree.crown;
  for (int y = kTree.crown; y <= kTree.foot + 8; ++y) {
    const int t = std::clamp((kTree.foot - y) * 1024 / span, 0, 1024);
    const int centre16 = kTree.x * 16 + kTree.lean * 16 * t / 1024 * t / 1024;
    const int half16 = 40 - 20 * t / 1024 + std::max(0, 200 - t) * 40 / 200;
    for (int x = (centre16 - half16) / 16; x <= (centre16 + half16) / 16; ++x) mask.set(x, y);
  }
  const int crownX = kTree.x + kTree.lean;
  for (const Branch& b : kBranches) {
    for (int s = 0; s <= 32; ++s) {
      const int x = crownX + b.reach * s * s / 1024;
      const int y = kTree.crown - b.rise * s / 32;
      mask.set(x, y);
      mask.set(x + (b.reach < 0 ? -1 : 1), y);
    }
  }
  const int top = kCanopyBase - kCanopyRows;
  for (int dy = 0; dy <= kCanopyRows + 4; ++dy) {
    const int y = top + dy;
    // A flattened dome: narrow at the top, widest just above its underside.
    const int t = std::min(1024, dy * 1024 / kCanopyRows);
    const int half = kCanopyHalfWidth * static_cast<int>(isqrt(t * 1024)) / 1024;
    for (int x = crownX - half; x <= crownX + half; ++x) {
      const int hang = static_cast<int>(hash3(x / 2, 0, 77) % 5);
      if (dy <= kCanopyRows + hang - 1) mask.set(x, y);
    }
  }
}

// Draws the glowing pods hanging on threads under the tree's canopy.
void drawPods(IndexImage& canvas) {
  const int crownX = kTree.x + kTree.lean;
  const int underside = kCanopyBase + 3;
  constexpr std::array<std::array<int, 2>, 7> kPods{
      {{-22, 3}, {-15, 6}, {-7, 4}, {3, 7}, {10, 3}, {17, 5}, {24, 2}}};
  for (const auto& [dx, hang] : kPods) {
    const int x = crownX + dx;
    for (int i = 0; i < hang; ++i) canvas.at(x, underside + i) = ramps::kRock.at(2);
    canvas.at(x, underside + hang) = ramps::kGlow.at(5);
    canvas.at(x, underside + hang + 1) = ramps::kGlow.at(2);
  }
}

// Returns the shore's top row per column: low and pebbly between the outcrops.
std::vector<int> shoreLine(Random& rng) {
  const std::vector<int> rough = midpointLine(kPanoramaWidth, 8, 60, rng);
  std::vector<int> top(kPanoramaWidth);
  for (int x = 0; x < kPanoramaWidth; ++x) {
    const int pebbles = static_cast<int>(hash3(x / 3, 0, 91) % 2);
    // The shore sinks under the water along the sun's path, so the gold reaches the bottom edge.
    const int open = std::max(0, 90 - std::abs(x - kSunX)) / 10;
    top[x] = std::clamp(196 + rough[x] / 3 - pebbles + open, 0, kPanoramaHeight);
  }
  return top;
}

// Returns the foot row of a reed: the highest solid row under its column.
int groundUnder(const Mask& mask, int x) {
  int y = 0;
  while (y < kPanoramaHeight - 1 && !mask.solid(x, y)) ++y;
  return y;
}

// Draws one reed: a thin dark stalk curving up from the ground with a glowing bulb on top.
void drawReed(IndexImage& canvas, const Mask& mask, const Reed& r) {
  const int foot = groundUnder(mask, r.x);
  int x = r.x;
  for (int t = 0; t <= r.height; ++t) {
    x = r.x + r.bend * t * t / (r.height * r.height);
    if (canvas.contains(x, foot - t)) canvas.at(x, foot - t) = ramps::kRock.at(3);
  }
  const int top = foot - r.height - 1;
  // A bright core with a dimmer halo around it.
  constexpr std::array<std::array<int, 2>, 8> kHalo{
      {{-1, 0}, {2, 0}, {0, -1}, {1, -1}, {0, 2}, {1, 2}, {-1, 1}, {2, 1}}};
  for (const auto& [dx, dy] : kHalo) {
    if (canvas.contains(x + dx, top + dy)) canvas.at(x + dx, top + dy) = ramps::kGlow.at(1);
  }
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      if (canvas.contains(x + dx, top + dy)) {
        canvas.at(x + dx, top + dy) = ramps::kGlow.at(dx == 0 && dy == 0 ? 5 : 4);
      }
    }
  }
}

// Returns the rock step at a solid pixel: a flat dark body, with a warm rim on the edges that
// face the sunset glow, fading lower down and farther from the sun.
int rockStep(const Mask& mask, int x, int y) {
  const int toSun = x < kSunX ? 1 : -1;
  const int reach = std::max(0, 4 - std::abs(x - kSunX) / 90);
  const int height = (kPanoramaHeight - y) * 4 / kPanoramaHeight;
  if (!mask.solid(x + toSun, y)) return std::clamp(7 + reach / 2 + height, 0, 11);
  if (!mask.solid(x + 2 * toSun, y)) return std::clamp(5 + height, 0, 8);
  if (!mask.solid(x, y - 1)) return 3;
  return 0;
}

// A lantern on a post: the lamp's column and row, and the post's height under it.
struct Lantern {
  int x;
  int y;
  int post;
};

// Lanterns along the shore, the lowest standing in the shallows at the bottom edge.
constexpr std::array<Lantern, 12> kLanterns{{
    {22, 186, 10},
    {64, 176, 8},
    {100, 193, 8},
    {244, 192, 9},
    {330, 194, 7},
    {350, 197, 3},
    {372, 195, 5},
    {398, 197, 3},
    {436, 196, 4},
    {460, 192, 8},
    {420, 184, 9},
    {500, 178, 8},
}};

// A hut's lit windows: left column and top row of each 2x3 window.
// The huts: left column and top row of each one's first lit window.
constexpr std::array<std::array<int, 2>, 2> kHuts{{{38, 168}, {474, 160}}};

// Warms the rock around a light: rock within reach takes the rim's warm steps, fading outwards.
void lightRock(IndexImage& canvas, const Mask& mask, int cx, int cy, int reach) {
  for (int y = cy - reach; y <= cy + reach; ++y) {
    for (int x = cx - reach; x <= cx + reach; ++x) {
      if (!mask.solid(x, y)) continue;
      const int d = static_cast<int>(isqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) * 2));
      if (d >= reach) continue;
      // Ordered falloff: the pool thins out in a regular scatter rather than a hard ring.
      const int step = 3 + ((reach - d) * 4 * 16 / reach + bayer16(x, y)) / 16;
      const int warmth = step - 3;
      if (warmth > 0 && ramps::kRock.stepOf(canvas.at(x, y)) < step) {
        canvas.at(x, y) = ramps::kRock.at(step);
      }
    }
  }
}

// Draws a lantern: a dark post, a flame with a warm halo, the rock it lights, and its broken
// reflection where it stands over water.
void drawLantern(IndexImage& canvas, const Mask& mask, const Lantern& l) {
  lightRock(canvas, mask, l.x, l.y + 1, 7);
  for (int y = l.y + 2; y <= l.y + 2 + l.post && y < kPanoramaHeight; ++y) {
    canvas.at(l.x, y) = ramps::kRock.at(1);
  }
  constexpr std::array<std::array<int, 3>, 9> kFlame{{{0, 0, 5},
                                                      {0, 1, 4},
                                                      {-1, 0, 2},
                                                      {1, 0, 2},
                                                      {0, -1, 3},
                                                      {-1, 1, 1},
                                                      {1, 1, 1},
                                                      {-1, -1, 0},
                                                      {1, -1, 0}}};
  for (const auto& [dx, dy, step] : kFlame) {
    if (canvas.contains(l.x + dx, l.y + dy))
      canvas.at(l.x + dx, l.y + dy) = ramps::kLantern.at(step);
  }
  for (int y = l.y + 3; y < kPanoramaHeight; ++y) {
    if (mask.solid(l.x + 1, y) || (y - l.y) % 2 == 0) continue;
    const int width = 1 + (y - l.y) / 6;
    for (int x = l.x + 1 - width / 2; x <= l.x + 1 + width / 2; ++x) {
      if (canvas.contains(x, y) && !mask.solid(x, y)) {
        canvas.at(x, y) = ramps::kLantern.at(3 - std::min(3, (y - l.y) / 4));
      }
    }
  }
}

// Rims the tree with the sunset on its sunward and upper edges, where it stands against the sky,
// and lights the canopy's underside with its pods' glow.
void rimTree(IndexImage& canvas, const Mask& tree, const Mask& solid) {
  for (int y = 1; y < kPanoramaHeight - 1; ++y) {
    for (int x = 1; x < kPanoramaWidth - 1; ++x) {
      if (!tree.solid(x, y)) continue;
      if (!solid.solid(x - 1, y) || !solid.solid(x, y - 1)) {
        canvas.at(x, y) = ramps::kRock.at(y < kCanopyBase ? 11 : 9);
      } else if (!solid.solid(x, y + 1) && y <= kCanopyBase + 4) {
        canvas.at(x, y) = ramps::kGlow.at(1);
      }
    }
  }
}

// Draws a hut around a pair of windows: walls a shade above the rock, a pitched roof whose
// sunward slope catches the sunset, and the windows lit.
void drawHut(IndexImage& canvas, const Mask& mask, int windowX, int windowY) {
  const int toSun = windowX < kSunX ? 1 : -1;
  const int left = windowX - 3;
  const int right = windowX + 10;
  const int apex = (left + right) / 2;
  for (int y = windowY - 9; y <= windowY + 6; ++y) {
    for (int x = left - 1; x <= right + 1; ++x) {
      const int roofRow = windowY - 9 + std::abs(x - apex) * 2 / 3;
      if (y < roofRow || (y > windowY - 3 && (x < left || x > right))) continue;
      const bool sunwardRoof = y == roofRow && (x - apex) * toSun >= 0;
      canvas.at(x, y) = ramps::kRock.at(sunwardRoof ? 9 : y <= windowY - 3 ? 3 : 2);
    }
  }
  lightRock(canvas, mask, windowX + 3, windowY + 6, 6);
  for (const int dx : {0, 6}) {
    for (int dy = 0; dy < 3; ++dy) {
      for (int i = 0; i < 2; ++i) {
        canvas.at(windowX + dx + i, windowY + dy) = ramps::kLantern.at(dy == 0 ? 4 : 3);
      }
    }
  }
}

}  // namespace

void paintForeground(IndexImage& canvas) {
  Random rng(0xf0e9);
  Mask mask;
  const std::vector<int> shore = shoreLine(rng);
  for (int x = 0; x < kPanoramaWidth; ++x) {
    for (int y = shore[x]; y < kPanoramaHeight; ++y) mask.set(x, y);
  }
  for (const Outcrop& o : kOutcrops) addOutcrop(mask, o, rng);
  for (const Spire& s : kSpires) addSpire(mask, s, rng);
  addTree(mask);
  for (int y = 0; y < kPanoramaHeight; ++y) {
    for (int x = 0; x < kPanoramaWidth; ++x) {
      if (mask.solid(x, y)) canvas.at(x, y) = ramps::kRock.at(rockStep(mask, x, y));
    }
  }
  Mask tree;
  addTree(tree);
  rimTree(canvas, tree, mask);
  for (const Reed& r : kReeds) drawReed(canvas, mask, r);
  drawPods(canvas);
  for (const Lantern& l : kLanterns) drawLantern(canvas, mask, l);
  for (const auto& [x, y] : kHuts) drawHut(canvas, mask, x, y);
}

}  // namespace paint
