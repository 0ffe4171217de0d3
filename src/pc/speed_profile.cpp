#include "pc/speed_profile.h"

#include <array>

namespace pc {
namespace {

constexpr uint64_t kPsPerUs = 1'000'000;

// At the 486's figures one whole-screen copy to the display takes about one refresh, so the pan
// moves about one column per refresh, as on the machines the intro was made for.
constexpr std::array<SpeedProfile, 3> kProfiles{{
    {"486", 50 * kPsPerUs, 4'480'000, 40'000'000, 1 * kPsPerUs},
    {"386", 120 * kPsPerUs, 2'000'000, 16'000'000, 2 * kPsPerUs},
    {"pentium", 10 * kPsPerUs, 20'000'000, 200'000'000, kPsPerUs / 2},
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
