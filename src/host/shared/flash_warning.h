// Which of the show's reveal and closing kinds flash more than the general flash threshold
// allows (general_flashes.h, measured on the shipped pictures by the flash table's test), the
// kinds a show will play, and the warning a host gives before the show when one of them does.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sequence/intro.h"
#include "transitions/closing.h"
#include "transitions/reveal.h"

namespace host {

struct KindFlashes {
  std::string_view name;
  bool overThreshold;  // more than three flashes in some second of its own
};

// Reveal kind k at [k - 1], and closing kind k.
extern const std::array<KindFlashes, uvra::kRevealKinds> kRevealFlashes;
extern const std::array<KindFlashes, uvra::kClosingKinds> kClosingFlashes;

struct ShowKinds {
  uint8_t reveal = 0;
  uint8_t closing = 0;
  friend bool operator==(const ShowKinds&, const ShowKinds&) = default;
};

// The kinds a show seeded with seed plays: those chosen, else those the intro draws, 1 + a draw
// below the number of kinds, the reveal's first and the closing's second, from the run time's
// generator seeded with seed; the draws are the only ones the intro makes.
[[nodiscard]] ShowKinds kindsPlayed(uint64_t seed, const uvra::IntroChoices& choices);

// One line that names the kinds of the show that flash over the threshold by the tables, or empty
// when none does: what a host says before the show begins.
[[nodiscard]] std::string flashWarning(const ShowKinds& kinds,
                                       std::span<const KindFlashes> reveals = kRevealFlashes,
                                       std::span<const KindFlashes> closings = kClosingFlashes);

}  // namespace host
