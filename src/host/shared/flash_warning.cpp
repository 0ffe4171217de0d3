/*
 * Works out which reveal and closing a seeded show will play, and words a warning when a table
 * marks either as flashing too much. The kinds found by kindsPlayed go to flashWarning, which
 * looks them up, counted from 1, in the tables here or in others the caller passes. With every
 * flag here false, the default tables give an empty string.
 */
#include "host/shared/flash_warning.h"

#include <vector>

#include "pc/random_generator.h"

namespace host {

const std::array<KindFlashes, uvra::kRevealKinds> kRevealFlashes{{
    {"interleaved columns", false},
    {"interleaved rows", false},
    {"stretch down", false},
    {"stretch up", false},
    {"stretch from the middle", false},
    {"clock wipe", false},
    {"blinds", false},
    {"slide up", false},
    {"rolling fold", false},
    {"alternating bars", false},
    {"corner quadrants", false},
}};

const std::array<KindFlashes, uvra::kClosingKinds> kClosingFlashes{{
    {"columns", false},
    {"rows", false},
    {"fade to black", false},
    {"through white", false},
    {"through the negative", false},
}};

ShowKinds kindsPlayed(uint64_t seed, const uvra::IntroChoices& choices) {
  pc::RandomGenerator generator;
  generator.seed(seed);
  // Both draws are made even when a kind is chosen, so choosing only a reveal leaves the closing
  // as the seed gives it.
  const auto drawnReveal = static_cast<uint8_t>(1 + generator.below(uvra::kRevealKinds));
  const auto drawnClosing = static_cast<uint8_t>(1 + generator.below(uvra::kClosingKinds));
  return {choices.reveal.value_or(drawnReveal), choices.closing.value_or(drawnClosing)};
}

std::string flashWarning(const ShowKinds& kinds, std::span<const KindFlashes> reveals,
                         std::span<const KindFlashes> closings) {
  std::vector<std::string> over;
  const auto note = [&over](std::string_view what, uint8_t kind,
                            std::span<const KindFlashes> table) {
    // Kind 0, the default in ShowKinds, and kinds past the table are passed over, as kind - 1
    // would index outside it.
    if (kind < 1 || kind > table.size() || !table[kind - 1].overThreshold) return;
    over.push_back(std::string(what) + " " + std::to_string(kind) + " (" +
                   std::string(table[kind - 1].name) + ")");
  };
  note("the reveal", kinds.reveal, reveals);
  note("the closing", kinds.closing, closings);
  if (over.empty()) return "";
  const std::string which =
      over.size() == 1 ? over[0] + " flashes" : over[0] + " and " + over[1] + " flash";
  return "warning: " + which +
         " more than three times in a second, which can bring on a seizure in people with "
         "photosensitive epilepsy";
}

}  // namespace host
