// What the packer reports when it can't make a store: one line that says what is wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace pack {

class PackError : public std::runtime_error {
 public:
  explicit PackError(const std::string& what) : std::runtime_error(what) {}
};

// What follows a picture file's name when its file ends before its picture does, and when what
// it holds can't be decoded.
inline constexpr const char* kCutShort = " is cut short: the file ends before its picture does";
inline constexpr const char* kDamaged = ": the picture in it is damaged and can't be decoded";

}  // namespace pack
