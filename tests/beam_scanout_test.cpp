// The beam scanout: each row of a refresh as the beam drew it, so that the pan's copies tear and
// a palette change shows from the next row drawn.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "pc/display_timing.h"
#include "pc_fixture.h"
#include "sequence/intro.h"
#include "video/adapter.h"
#include "video/screens.h"

namespace {

using uvra::ScreenBytes;
using uvra::ScreenTable;

constexpr uint32_t kRowBytes = 320;

// Keeps a copy of every refresh it is handed, with the DAC of each row.
struct Pictures final : pc::DisplayEnd {
  struct Picture {
    uint64_t number;
    pc::Picoseconds time;
    pc::Picoseconds handedAt;
    std::vector<uint8_t> pixels;
    std::vector<pc::DacRegisters> rowDacs;  // 200, whether or not the frame had its own
    bool banded;
  };
  explicit Pictures(const pc::Machine& onMachine) : machine(onMachine) {}
  void refresh(const pc::Frame& frame) override {
    Picture& p = seen.emplace_back(Picture{frame.number,
                                           frame.time,
                                           machine.now(),
                                           {frame.pixels.begin(), frame.pixels.end()},
                                           {},
                                           !frame.rowDacs.empty()});
    for (uint32_t y = 0; y < pc::kScanRows; ++y) {
      pc::DacRegisters dac{};
      std::memcpy(dac.data(), frame.dacOfRow(y).data(), dac.size());
      p.rowDacs.push_back(dac);
    }
  }
  const pc::Machine& machine;
  std::vector<Picture> seen;
};

pc::MachineConfig beamConfig() {
  pc::MachineConfig config;
  config.echoConsole = false;
  config.scanout = pc::Scanout::Beam;
  config.keys = {{1'500 * pc::kPsPerMillisecond, *pc::findNamedKey("space")}};
  return config;
}

// The program's start on the current machine, with two pictures in slots 2 and 3 in which every
// pixel tells its column and row: picture 1 has even colours, picture 2 odd ones.
void startShow() {
  uvra::ClearProgramGlobals();
  uvra::InitScreens();
  uvra::SetGraphicsMode();
  uvra::AllocateScreens(3);
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      ScreenBytes(ScreenTable.handle[2])[y * 320 + x] = static_cast<uint8_t>(2 * ((x + y) % 128));
      ScreenBytes(ScreenTable.handle[3])[y * 320 + x] =
          static_cast<uint8_t>(2 * ((x + y) % 128) + 1);
    }
  }
}

class BeamScanoutTest : public testing_pc::PcTest {
 protected:
  BeamScanoutTest() : PcTest(beamConfig()) { machine_.setDisplayEnd(&pictures_); }

  void SetUp() override { startShow(); }

  // Moves the clock to t, which lies ahead.
  void advanceTo(pc::Picoseconds t) { machine_.advance(t - machine_.now()); }

  // The picture drawn during refresh n, handed over at the start of the next.
  const Pictures::Picture& picture(uint64_t n) {
    for (const Pictures::Picture& p : pictures_.seen) {
      if (p.number == n) return p;
    }
    ADD_FAILURE() << "refresh " << n << " was not handed over";
    return pictures_.seen.front();
  }

  Pictures pictures_{machine_};
};

TEST_F(BeamScanoutTest, ARefreshWithoutWritesIsTheRefreshPicture) {
  uvra::Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7 % 64);
  uvra::SetPalette(palette);
  uvra::CopyScreen(ScreenTable.handle[2], uvra::DisplayScreen);
  const uint64_t quiet = pc::refreshAt(machine_.now()) + 1;
  advanceTo(pc::refreshStart(quiet));
  // What the display shows in the refresh scanout: the adapter as the beam starts row 0.
  const std::vector<uint8_t> pixels(machine_.memory().video(),
                                    machine_.memory().video() + pc::kVideoBytes);
  const pc::DacRegisters dac = machine_.vga().dac();
  advanceTo(pc::refreshStart(quiet + 1));
  const Pictures::Picture& beam = picture(quiet);
  EXPECT_EQ(beam.time, pc::refreshStart(quiet));
  EXPECT_EQ(beam.handedAt, pc::refreshStart(quiet + 1));  // once the refresh has been drawn
  EXPECT_FALSE(beam.banded);
  EXPECT_TRUE(beam.pixels == pixels);
  EXPECT_TRUE(beam.rowDacs.front() == dac);

  // Its traced checksum is the refresh scanout's, taken from a PC that did the same.
  pc::MachineConfig refreshConfig = beamConfig();
  refreshConfig.scanout = pc::Scanout::Refresh;
  pc::Machine other(refreshConfig);
  testing_pc::RecordingObserver otherTrace;
  other.setObserver(&otherTrace);
  {
    const pc::ScopedMachine current(other);
    SetUp();
    uvra::SetPalette(palette);
    uvra::CopyScreen(ScreenTable.handle[2], uvra::DisplayScreen);
    other.advance(pc::rowMoment(pc::refreshStart(quiet), 0) - other.now());
  }
  const auto crcOf = [quiet](const testing_pc::RecordingObserver& trace) {
    for (const testing_pc::Recorded& r : trace.events) {
      if (r.op == "Refresh" && r.event.field("n") == static_cast<int64_t>(quiet)) {
        return r.event.field("crc32");
      }
    }
    return int64_t{-1};
  };
  EXPECT_NE(crcOf(otherTrace), -1);
  EXPECT_EQ(crcOf(observer_), crcOf(otherTrace));
}

TEST_F(BeamScanoutTest, ACopyToTheDisplayLandsAtTheSpeedItIsCharged) {
  struct Case {
    const char* when;
    uint32_t afterUs;   // when the copy begins, after the refresh's start
    int refreshesTorn;  // of the refresh it begins in and the next
  };
  // A copy to the display runs a little slower than the beam, so the beam overtakes one only
  // when it begins a little ahead of the beam: the picture's first row is drawn 1,176 us into the
  // refresh, its last 13,823 us.
  constexpr Case kCases[] = {{"in the retrace", 0, 1},
                             {"a third down", 5'400, 0},
                             {"low", 12'600, 0},
                             {"in the front porch", 13'900, 1}};
  uint8_t colour = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.when);
    uvra::ClearScreen(ScreenTable.handle[1], colour);
    const uint64_t n = pc::refreshAt(machine_.now()) + 1;
    const pc::Picoseconds begun = pc::refreshStart(n) + c.afterUs * pc::kPsPerMicrosecond;
    advanceTo(begun);
    uvra::CopyScreen(ScreenTable.handle[1], uvra::DisplayScreen);
    const pc::Picoseconds duration = machine_.now() - begun;
    // The whole copy costs what the profile charges, split or not.
    EXPECT_EQ(duration, 64'000 * pc::kPsPerMillisecond /
                            (machine_.config().speed.videoBytesPerSecond / 1000));
    advanceTo(pc::refreshStart(pc::refreshAt(machine_.now()) + 1));
    int tornRefreshes = 0;
    for (const uint64_t drawn : {n, n + 1}) {
      const Pictures::Picture& p = picture(drawn);
      int newRows = 0;
      for (uint32_t y = 0; y < pc::kScanRows; ++y) {
        const pc::Picoseconds at = pc::rowMoment(pc::refreshStart(drawn), y);
        // The bytes landed by the row's moment, at an even pace from the copy's start.
        const double landed = at <= begun ? 0.0
                                          : 64'000.0 * static_cast<double>(at - begun) /
                                                static_cast<double>(duration);
        const uint8_t* row = p.pixels.data() + y * kRowBytes;
        if (landed >= (y + 1) * kRowBytes + 1) {
          ++newRows;
          EXPECT_EQ(row[0], colour) << "row " << y;
          EXPECT_EQ(row[kRowBytes - 1], colour) << "row " << y;
        } else if (landed + 1 <= y * kRowBytes) {
          EXPECT_NE(row[0], colour) << "row " << y;
          EXPECT_NE(row[kRowBytes - 1], colour) << "row " << y;
        }
      }
      tornRefreshes += newRows > 0 && newRows < 200;
    }
    EXPECT_EQ(tornRefreshes, c.refreshesTorn);
    ++colour;
  }
}

TEST_F(BeamScanoutTest, ADacWriteShowsFromTheRowDrawnAfterIt) {
  struct Case {
    const char* when;
    int32_t row;           // the write goes out just after this row's moment; -1 before the first
    uint32_t firstNewRow;  // in the refresh under way; 200: none, the next refresh all
  };
  constexpr Case kCases[] = {{"in the back porch", -1, 0},
                             {"after row 0", 0, 1},
                             {"after row 99", 99, 100},
                             {"after row 198", 198, 199},
                             {"in the front porch", 199, 200}};
  uvra::ClearScreen(uvra::DisplayScreen, 5);
  uint8_t red = 10;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.when);
    const uint64_t n = pc::refreshAt(machine_.now()) + 1;
    const pc::Picoseconds start = pc::refreshStart(n);
    advanceTo(c.row < 0 ? start + pc::kRetraceLengthPs
                        : pc::rowMoment(start, static_cast<uint32_t>(c.row)));
    const pc::DacRegisters before = machine_.vga().dac();
    uvra::SetColor(5, red, 20, 30);  // the entry changes with the last of its four OUTs
    ASSERT_LT(machine_.now(), pc::refreshStart(n + 1));
    advanceTo(pc::refreshStart(n + 2));
    const Pictures::Picture& drawn = picture(n);
    for (uint32_t y = 0; y < pc::kScanRows; ++y) {
      const pc::DacRegisters& dac = drawn.rowDacs[y];
      EXPECT_EQ(dac[15], y < c.firstNewRow ? before[15] : red) << "row " << y;
    }
    EXPECT_EQ(drawn.banded, c.firstNewRow > 0 && c.firstNewRow < 200);
    EXPECT_EQ(picture(n + 1).rowDacs.back()[15], red);
    EXPECT_FALSE(picture(n + 1).banded);
    red = static_cast<uint8_t>(red + 1);
  }
}

// A PC of its own for a pan test, made current, with its trace and its pictures kept, and the
// show started on it.
struct PanPc {
  explicit PanPc(const pc::MachineConfig& config) : machine(config), current(machine) {
    machine.setObserver(&trace);
    machine.setDisplayEnd(&pictures);
    startShow();
  }
  pc::Machine machine;
  pc::ScopedMachine current;
  testing_pc::RecordingObserver trace;
  Pictures pictures{machine};
};

TEST(BeamScanoutPanTest, ThePanTearsWhereItsCopiesMeetTheBeam) {
  struct Case {
    const char* speed;
    int tornPercentAtLeast;
  };
  // On the 486 a copy to the display runs only a little slower than the beam, which overtakes it
  // in about one refresh in ten; on the 386 a copy takes more than two refreshes and about every
  // other one tears.
  // (On the Pentium a refresh shows parts of up to five pan frames.)
  constexpr Case kCases[] = {{"486", 8}, {"386", 45}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.speed);
    pc::MachineConfig config = beamConfig();
    config.speed = *pc::findSpeedProfile(c.speed);
    PanPc show(config);
    const testing_pc::RecordingObserver& trace = show.trace;
    const Pictures& pictures = show.pictures;
    uvra::PanUntilKey();
    // The pictures the display memory held in turn: black, then each pan frame.
    std::vector<std::vector<uint8_t>> held{std::vector<uint8_t>(pc::kVideoBytes, 0)};
    pc::Picoseconds panEnded = 0;
    for (const testing_pc::Recorded& r : trace.events) {
      if (r.op != "PanFrame") continue;
      const auto i = static_cast<uint32_t>(r.event.field("offset"));
      std::vector<uint8_t>& frame = held.emplace_back(pc::kVideoBytes);
      for (uint32_t y = 0; y < 200; ++y) {
        std::memcpy(&frame[y * 320], ScreenBytes(ScreenTable.handle[2]) + y * 320 + i, 320 - i);
        std::memcpy(&frame[y * 320 + 320 - i], ScreenBytes(ScreenTable.handle[3]) + y * 320, i);
      }
      panEnded = r.timeUs * pc::kPsPerMicrosecond;
    }
    ASSERT_GT(held.size(), 30u);
    int pan = 0;
    int torn = 0;
    size_t earliest = 0;  // pictures go by in order: none before this one shows again
    for (const Pictures::Picture& p : pictures.seen) {
      if (p.time + pc::kRefreshNumeratorPs / pc::kRefreshDenominator > panEnded) break;
      SCOPED_TRACE(p.number);
      // Every row is that row of one of two pictures held one after the other, or, where the
      // beam took it while the copy was inside it, begins with the later and ends with the
      // earlier: the beam and the copy move at like speeds, so the tear runs aslant.
      std::set<size_t> shown;
      for (uint32_t y = 0; y < pc::kScanRows; ++y) {
        const uint8_t* row = &p.pixels[y * kRowBytes];
        const auto rowOf = [y](const std::vector<uint8_t>& picture) {
          return &picture[y * kRowBytes];
        };
        size_t k = earliest;
        while (k < held.size() && std::memcmp(rowOf(held[k]), row, kRowBytes) != 0) ++k;
        if (k < held.size()) {
          shown.insert(k);
          continue;
        }
        bool found = false;
        for (k = earliest; k + 1 < held.size() && !found; ++k) {
          uint32_t split = 0;
          while (split < kRowBytes && row[split] == rowOf(held[k + 1])[split]) ++split;
          found = std::memcmp(row + split, rowOf(held[k]) + split, kRowBytes - split) == 0;
          if (found) shown.insert({k, k + 1});
        }
        ASSERT_TRUE(found) << "row " << y << " is no held picture's";
      }
      EXPECT_LE(shown.size(), 2u);
      EXPECT_LE(*shown.rbegin() - *shown.begin(), 1u);
      earliest = *shown.begin();
      ++pan;
      torn += shown.size() > 1;
    }
    ASSERT_GT(pan, 50);
    EXPECT_GE(torn * 100, pan * c.tornPercentAtLeast) << torn << " of " << pan << " torn";
  }
}

// Refresh n is the picture drawn between the n-th retrace and the next in both scanouts: a pan
// frame copied to the display, then a refresh with no copy in flight, is handed over by both with
// the same number, moment, pixels and DAC, and traced as the same Refresh line.
TEST(BeamScanoutPanTest, APanRefreshWithNoCopyInFlightIsTheSameUnderBothScanouts) {
  struct Seen {
    Pictures::Picture picture;
    testing_pc::Recorded line;
  };
  for (const pc::SpeedProfile& speed : pc::speedProfiles()) {
    SCOPED_TRACE(speed.name);
    std::vector<Seen> seen;
    for (const pc::Scanout scanout : {pc::Scanout::Refresh, pc::Scanout::Beam}) {
      pc::MachineConfig config = beamConfig();
      config.speed = speed;
      config.scanout = scanout;
      PanPc pan(config);
      pc::Machine& machine = pan.machine;
      const testing_pc::RecordingObserver& trace = pan.trace;
      const Pictures& pictures = pan.pictures;
      uvra::Palette palette{};
      for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 5 % 64);
      uvra::SetPalette(palette);
      uvra::ShowPanFrame(37);
      // The copy has landed; the next refresh is drawn whole while nothing is written.
      const uint64_t quiet = pc::refreshAt(machine.now()) + 1;
      machine.advance(pc::refreshStart(quiet + 2) - machine.now());
      const auto picture = std::find_if(pictures.seen.begin(), pictures.seen.end(),
                                        [quiet](const auto& p) { return p.number == quiet; });
      const auto line = std::find_if(trace.events.begin(), trace.events.end(), [quiet](auto& r) {
        return r.op == "Refresh" && r.event.field("n") == static_cast<int64_t>(quiet);
      });
      ASSERT_NE(picture, pictures.seen.end());
      ASSERT_NE(line, trace.events.end());
      seen.push_back({*picture, *line});
    }
    const Seen& refresh = seen[0];
    const Seen& beam = seen[1];
    EXPECT_EQ(beam.picture.number, refresh.picture.number);
    EXPECT_EQ(beam.picture.time, refresh.picture.time);
    EXPECT_FALSE(beam.picture.banded);
    EXPECT_TRUE(beam.picture.pixels == refresh.picture.pixels);
    EXPECT_TRUE(beam.picture.rowDacs == refresh.picture.rowDacs);
    EXPECT_EQ(beam.line.timeUs, refresh.picture.time / pc::kPsPerMicrosecond);
    EXPECT_EQ(refresh.line.timeUs, refresh.picture.time / pc::kPsPerMicrosecond);
    EXPECT_EQ(beam.line.event.field("crc32"), refresh.line.event.field("crc32"));
  }
}

// Keeps the CRC-32 each refresh came with, asking for it from refresh askFrom on.
struct CrcDisplay final : pc::DisplayEnd {
  explicit CrcDisplay(uint64_t from) : askFrom(from) {}
  void refresh(const pc::Frame& frame) override {
    seen.push_back({frame.number, frame.crc, !frame.rowDacs.empty()});
  }
  [[nodiscard]] bool wantsCrc(uint64_t number) const override { return number >= askFrom; }
  struct Seen {
    uint64_t number;
    std::optional<uint32_t> crc;
    bool banded;
  };
  uint64_t askFrom;
  std::vector<Seen> seen;
};

TEST(FrameCrcTest, AFrameAskedForCarriesTheTracesRefreshCrc) {
  struct Case {
    const char* name;
    pc::Scanout scanout;
    bool traced;
  };
  constexpr Case kCases[] = {{"refresh scanout, traced", pc::Scanout::Refresh, true},
                             {"beam scanout, traced", pc::Scanout::Beam, true},
                             {"beam scanout, nobody tracing", pc::Scanout::Beam, false}};
  constexpr uint64_t kAskFrom = 3;  // the refreshes before it come without one
  std::vector<int64_t> beamCrcs;    // the traced beam scanout's, which the untraced one repeats
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pc::MachineConfig config = beamConfig();
    config.scanout = c.scanout;
    pc::Machine machine(config);
    const pc::ScopedMachine current(machine);
    testing_pc::RecordingObserver observer;
    if (c.traced) machine.setObserver(&observer);
    CrcDisplay display(kAskFrom);
    machine.setDisplayEnd(&display);
    startShow();
    uvra::ClearScreen(uvra::DisplayScreen, 5);
    for (uint8_t red = 10; red < 16; ++red) {
      // A colour changes in the middle of each refresh, which the beam shows in bands.
      const uint64_t n = pc::refreshAt(machine.now()) + 1;
      machine.advance(pc::rowMoment(pc::refreshStart(n), 99) - machine.now());
      uvra::SetColor(5, red, 20, 30);
    }
    std::vector<int64_t> traced;
    for (const testing_pc::Recorded& r : observer.events) {
      if (r.op == "Refresh") traced.push_back(r.event.field("crc32"));
    }
    ASSERT_GT(display.seen.size(), kAskFrom + 4);
    if (!c.traced) traced = beamCrcs;
    ASSERT_EQ(traced.size(), display.seen.size());
    if (c.traced && c.scanout == pc::Scanout::Beam) beamCrcs = traced;
    for (size_t i = 0; i < display.seen.size(); ++i) {
      const CrcDisplay::Seen& seen = display.seen[i];
      SCOPED_TRACE("refresh " + std::to_string(seen.number));
      ASSERT_EQ(seen.crc.has_value(), c.traced || seen.number >= kAskFrom);
      if (seen.crc) {
        EXPECT_EQ(*seen.crc, traced[i]);
      }
    }
    const bool banded = std::any_of(display.seen.begin(), display.seen.end(),
                                    [](const CrcDisplay::Seen& s) { return s.banded; });
    EXPECT_EQ(banded, c.scanout == pc::Scanout::Beam);
  }
}

}  // namespace
