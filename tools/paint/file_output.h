// Writing the painter's files whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace paint {

// Writes bytes to path through a temporary file in the same folder that is renamed into place,
// so the target is either untouched or complete; returns an empty string on success, otherwise
// a one-line reason, and never leaves the temporary file behind.
std::string writeFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes);

}  // namespace paint
