// Writes 8-bit indexed PNGs, the form every captured refresh takes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

// Writes a width x height picture of palette indices with a 256-entry palette of 8-bit red,
// green, blue to path. Returns an empty string, or why it failed.
[[nodiscard]] std::string writeIndexedPng(const std::string& path, uint32_t width, uint32_t height,
                                          std::span<const uint8_t> pixels,
                                          std::span<const uint8_t, 768> rgb);

}  // namespace host
