// What the picture decoder does not check of a file's structure before it trusts it: a JPEG's
// Huffman tables that list more codes than a table holds, a PNG chunk longer than the file, a GIF
// that ends before its trailer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pack {

// Throws PackError naming the file when a JPEG's Huffman table lists more than 256 codes, a PNG
// chunk runs past the end of the file, or a GIF's blocks do before its trailer. Returns the bytes
// to decode: a PNG's empty image data chunks left out (they hold nothing, and the decoder
// mishandles one that comes first), any other file as it is.
[[nodiscard]] std::vector<uint8_t> checkedStructure(std::span<const uint8_t> bytes,
                                                    const std::string& name);

}  // namespace pack
