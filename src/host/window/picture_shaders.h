// The picture's shaders, carried inside the window (the build embeds src/host/shared/picture.vert
// and picture.frag, which the page uses too): GLSL ES 3.00 without their version line.
#pragma once

#include <span>

namespace host {

[[nodiscard]] std::span<const unsigned char> pictureVertexShader();
[[nodiscard]] std::span<const unsigned char> pictureFragmentShader();

}  // namespace host
