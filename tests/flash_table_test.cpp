// Each reveal and closing kind measured against the general flash threshold on the show's own
// refreshes, from the kind's start to its end, against the table the hosts warn by; and the kinds
// the hosts expect a show to play against those it plays.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "host/native/command_line.h"
#include "host/shared/colour.h"
#include "host/shared/flash_warning.h"
#include "host/shared/general_flashes.h"
#include "host/shared/show_parts.h"
#include "pc/display_end.h"
#include "pc/machine.h"
#include "run_program.h"
#include "sequence/intro.h"

namespace {

// Feeds the meter every refresh of one phase: the one on the display as the phase starts, each
// one handed over until it ends, and the first after, which shows how it ended. The reveal starts
// as the palette is applied, the closing as the key that ends the pan is read.
class PhaseFlashes final : public pc::DisplayEnd, public pc::Observer {
 public:
  PhaseFlashes(std::string_view startOp, std::string_view endOp)
      : startOp_(startOp), endOp_(endOp) {}

  void onEvent(uint64_t /*timeUs*/, const pc::Event& event) override {
    if (!started_ && event.op == startOp_) {
      started_ = true;
      if (last_) meter.add(last_->time, last_->indices, last_->rgb);
    } else if (started_ && !ended_ && event.phase && event.op == endOp_) {
      ended_ = true;
      kind = event.field("kind");
    }
  }
  [[nodiscard]] bool wantsChecksums() const override { return false; }

  void refresh(const pc::Frame& frame) override {
    if (!last_) last_.emplace();
    last_->time = frame.time / pc::kPsPerMicrosecond;
    std::copy(frame.pixels.begin(), frame.pixels.end(), last_->indices.begin());
    last_->rgb = host::rgbPaletteOf(frame.dac);
    if (!started_) return;
    meter.add(last_->time, last_->indices, last_->rgb);
    ++refreshes;
    if (ended_) throw pc::ProgramExit{0};  // the rest of the show is not needed
  }

  host::FlashMeter meter{pc::kVideoBytes};
  int64_t kind = -1;
  int refreshes = 0;

 private:
  struct Shown {
    uint64_t time = 0;
    std::array<uint8_t, pc::kVideoBytes> indices{};
    host::RgbPalette rgb{};
  };
  std::string_view startOp_;
  std::string_view endOp_;
  bool started_ = false;
  bool ended_ = false;
  std::optional<Shown> last_;
};

// Plays the show as its command line asks, in the build's folder, measuring one phase.
void play(const std::vector<std::string>& arguments, PhaseFlashes& phase) {
  std::vector<const char*> argv{"uvra"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const host::ParsedCommandLine parsed =
      host::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  ASSERT_TRUE(parsed.options);
  pc::MachineConfig config = host::machineConfigFor(parsed.options->show, true);
  config.echoConsole = false;
  const uvra::IntroChoices choices = host::introChoicesFor(parsed.options->show);
  pc::Machine machine(std::move(config));
  machine.setDisplayEnd(&phase);
  machine.setObserver(&phase);
  const testing_run::WorkingFolder folder(UVRA_BUILD_DIR);
  EXPECT_EQ(machine.run([&choices] { uvra::RunIntro(choices); }), 0);
}

// The table the README shows, which build/uvra_tests --gtest_filter='FlashTable*' prints: each
// kind on each speed profile, its own phase alone, over the threshold on any of them exactly
// when the hosts' table says so.
TEST(FlashTableTest, EachKindIsOverTheThresholdExactlyWhenTheTableSaysSo) {
  struct Kind {
    const char* option;
    const char* startOp;
    const char* endOp;
    const char* keyMs;  // the key that ends the pan, after the reveal, before the closing
    std::span<const host::KindFlashes> table;
  };
  const Kind kKinds[] = {
      {"reveal", "ApplyPicturePalette", "Reveal", "15000", host::kRevealFlashes},
      {"closing", "ReadKey", "CloseScreen", "3000", host::kClosingFlashes},
  };
  const char* const kSpeeds[] = {"486", "386", "pentium"};
  std::printf(
      "| kind | name | 486 | 386 | Pentium | WCAG 2.3.1 |\n"
      "|---|---|---|---|---|---|\n");
  for (const Kind& k : kKinds) {
    for (size_t n = 1; n <= k.table.size(); ++n) {
      const host::KindFlashes& row = k.table[n - 1];
      std::string figures;
      bool over = false;
      for (const char* speed : kSpeeds) {
        SCOPED_TRACE(std::string(k.option) + " " + std::to_string(n) + " on the " + speed);
        PhaseFlashes phase(k.startOp, k.endOp);
        play({"--headless", "--speed", speed, "--seed", "1", std::string("--") + k.option,
              std::to_string(n), "--key", k.keyMs},
             phase);
        ASSERT_EQ(phase.kind, static_cast<int64_t>(n)) << "the kind did not play to its end";
        EXPECT_GT(phase.refreshes, 5);  // the kind took refreshes, not one
        char figure[16];
        std::snprintf(figure, sizeof figure, " %.1f |", phase.meter.worstFlashesPerSecond());
        figures += figure;
        over = over || phase.meter.overThreshold();
        // The fades through white and through the negative go to a bright picture and back to
        // black within a second: one flash each, which the measure must see.
        if (k.table.data() == host::kClosingFlashes.data() && n >= 4) {
          EXPECT_GE(phase.meter.worstFlashesPerSecond(), 1.0);
        }
      }
      std::printf("| %s %zu | %s |%s %s |\n", k.option, n, std::string(row.name).c_str(),
                  figures.c_str(), over ? "**over**" : "within");
      EXPECT_EQ(over, row.overThreshold) << k.option << " " << n;
    }
  }
}

TEST(FlashTableTest, TheKindsExpectedAreTheKindsPlayed) {
  // What a show plays, told by its phases.
  class KindsSeen final : public pc::Observer {
   public:
    void onEvent(uint64_t /*timeUs*/, const pc::Event& event) override {
      if (event.phase && event.op == "Reveal")
        kinds.reveal = static_cast<uint8_t>(event.field("kind"));
      if (event.phase && event.op == "CloseScreen") {
        kinds.closing = static_cast<uint8_t>(event.field("kind"));
      }
    }
    [[nodiscard]] bool wantsChecksums() const override { return false; }
    host::ShowKinds kinds;
  };
  const testing_run::WorkingFolder folder(UVRA_BUILD_DIR);
  const uvra::IntroChoices kChoices[] = {{}, {6, std::nullopt}, {std::nullopt, 4}, {11, 5}};
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    for (const uvra::IntroChoices& choices : kChoices) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      pc::MachineConfig config;
      config.seed = seed;
      config.echoConsole = false;
      config.keys.push_back({100 * pc::kPsPerMillisecond, *pc::findNamedKey("space")});
      pc::Machine machine(std::move(config));
      KindsSeen seen;
      machine.setObserver(&seen);
      (void)machine.run([&choices] { uvra::RunIntro(choices); });
      EXPECT_EQ(host::kindsPlayed(seed, choices), seen.kinds);
    }
  }
}

TEST(FlashTableTest, UvraWarnsOnStandardErrorBeforeAShowOfAKindOverTheThresholdOnly) {
  // Every kind once: reveal n with closing n, the closings again from reveal 6.
  const testing_run::ScratchFolder folder;
  testing_run::copyStoreInto(folder.path());
  for (uint8_t reveal = 1; reveal <= host::kRevealFlashes.size(); ++reveal) {
    const auto closing = static_cast<uint8_t>((reveal - 1) % host::kClosingFlashes.size() + 1);
    SCOPED_TRACE("reveal " + std::to_string(reveal) + ", closing " + std::to_string(closing));
    const testing_run::Outcome run =
        testing_run::runUvra({"--headless", "--reveal", std::to_string(reveal), "--closing",
                              std::to_string(closing), "--key", "3000"},
                             folder.path());
    EXPECT_EQ(run.exitCode, 0);
    const std::string line = host::flashWarning({reveal, closing});
    EXPECT_EQ(run.err, line.empty() ? "" : "uvra: " + line + "\n");
  }
}

TEST(FlashTableTest, TheWarningNamesTheKindsOverTheThresholdOnly) {
  // The shipped tables, and tables where some kinds are over.
  constexpr std::array<host::KindFlashes, 3> kReveals{
      {{"still", false}, {"strobe", true}, {"calm", false}}};
  constexpr std::array<host::KindFlashes, 2> kClosings{{{"blink", true}, {"quiet", false}}};
  struct Case {
    host::ShowKinds kinds;
    std::span<const host::KindFlashes> reveals;
    std::span<const host::KindFlashes> closings;
    const char* line;  // nothing for none
  };
  const std::string kTail =
      " more than three times in a second, which can bring on a seizure in people with "
      "photosensitive epilepsy";
  const Case kCases[] = {
      {{2, 2}, kReveals, kClosings, "warning: the reveal 2 (strobe) flashes"},
      {{1, 1}, kReveals, kClosings, "warning: the closing 1 (blink) flashes"},
      {{2, 1},
       kReveals,
       kClosings,
       "warning: the reveal 2 (strobe) and the closing 1 (blink) flash"},
      {{3, 2}, kReveals, kClosings, nullptr},
      {{4, 3}, kReveals, kClosings, nullptr},  // kinds beyond the tables: nothing known of them
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.kinds.reveal) + ", " + std::to_string(c.kinds.closing));
    EXPECT_EQ(host::flashWarning(c.kinds, c.reveals, c.closings),
              c.line == nullptr ? "" : c.line + kTail);
  }
  // The shipped tables: a warning exactly for the kinds over the threshold.
  for (uint8_t r = 1; r <= host::kRevealFlashes.size(); ++r) {
    for (uint8_t c = 1; c <= host::kClosingFlashes.size(); ++c) {
      const std::string line = host::flashWarning({r, c});
      EXPECT_EQ(line.find("reveal") != std::string::npos, host::kRevealFlashes[r - 1].overThreshold)
          << line;
      EXPECT_EQ(line.find("closing") != std::string::npos,
                host::kClosingFlashes[c - 1].overThreshold)
          << line;
    }
  }
}

}  // namespace
