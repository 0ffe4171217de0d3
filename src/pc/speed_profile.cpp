#include "pc/speed_profile.h"

#include <array>

namespace pc {
namespace {

constexpr uint64_t kPsPerUs = 1'000'000;

// At the 486's figures one whole-screen copy to the display takes about one refresh, so the pan
// moves about one column per refresh, as on the machines the intro was made for.
//
// The profiles stand for a 486DX at 33 MHz (30.3 ns a cycle), a 386DX at 40 MHz (25 ns) and a
// Pentium at 100 MHz (10 ns), each with a hard disk of its time. The disk's sustained rate is a
// track a revolution, sectors of 512 bytes read without interleave: 3,600 rpm and 48 sectors a
// track (1,474,560 B/s) for the IDE drive of a 486 of 1993; 3,600 rpm and 26 sectors a track
// (798,720 B/s) for the 40-80 MB AT drive of a 386 of 1990; 5,400 rpm and 96 sectors a track
// (4,423,680 B/s) for the EIDE drive of a Pentium of 1995.
//
// The decoder's costs are the compiled loop's instructions at each processor's cycles. A pixel:
// the byte fetched through a far pointer, tested against both markers, its place (in the column
// layout a 16-bit DIV by 200), the store and the two counters, about 14 instructions: 36 cycles
// on the 486 (1.1 us), 80 on the 386 (2.0 us), 22 on the Pentium (0.22 us), the two layouts
// averaged. A run adds its colour and count, the layout's test and the call of the fill, about 20
// instructions: 40 cycles (1.2 us), 90 (2.25 us) and 25 (0.25 us).
constexpr std::array<SpeedProfile, 3> kProfiles{{
    {"486", 50 * kPsPerUs, 4'480'000, 40'000'000, 1 * kPsPerUs, 1'474'560, 1'200'000, 1'100'000},
    {"386", 120 * kPsPerUs, 2'000'000, 16'000'000, 2 * kPsPerUs, 798'720, 2'250'000, 2'000'000},
    {"pentium", 10 * kPsPerUs, 20'000'000, 200'000'000, kPsPerUs / 2, 4'423'680, 250'000, 220'000},
}};

}  // namespace

std::span<const SpeedProfile> speedProfiles() {
  return kProfiles;
}

std::optional<SpeedProfile> findSpeedProfile(std::string_view name) {
  for (const SpeedProfile& profile : kProfiles) {
    if (profile.name == name) return profile;
  }
  return std::nullopt;
}

const SpeedProfile& defaultSpeedProfile() {
  return kProfiles[0];
}

}  // namespace pc
