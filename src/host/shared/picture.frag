// The picture as the window and the page draw it, from the refresh's 320x200 colour indices and
// its palette. GLSL ES 3.00; the loader puts the version line in front (desktop GL: 3.30 core).
//
// The CRT look follows the kernel of host/shared/crt_look.h step by step (its numbers in the
// comments below); its constants come as uniforms from crtParameters, so that they are defined
// once. The sharp look is the processor's sharp scaling (host/shared/refresh_scaler.cpp, sharpTaps)
// to the byte: the picture enlarged by whole factors, pixels repeated, then smoothed linearly
// down to its rectangle, each channel mixed as (a * (256 - w) + b * w) >> 8, columns first.
precision highp float;
precision highp int;
precision highp usampler2D;

uniform highp usampler2D uIndices;  // 320x200 colour indices, R8UI
uniform highp usampler2D uPalette;  // 256x1 the palette's 8-bit colours, RGBA8UI
uniform highp sampler2D uLight;     // 256x1 the palette's colours in linear light, RGBA32F
uniform highp usampler2D uColours;  // 320x200 a blend's 8-bit colours, RGBA8UI
uniform highp sampler2D uLightColours;  // 320x200 a blend's light, RGB32F
uniform ivec4 uRect;                // the picture's rectangle in the drawable, from the top left
uniform int uDrawableHeight;        // the drawable's height, to turn GL's rows top down
uniform ivec2 uPrescale;            // the whole factors of the sharp look's enlargement
uniform int uLook;                  // 0 sharp; else the CRT look
uniform int uSource;                // 0 the indices through the palette; 1 a blend's colours
// The CRT variant's constants (CrtParameters).
uniform int uScanlines;
uniform float uBlurWidth;
uniform float uSigmaDark;
uniform float uSigmaBright;
uniform int uMask;  // 0 none, 1 aperture grille, 2 slot mask
uniform float uMaskDark;
uniform float uSlotDark;
uniform float uBeamGain;
uniform float uMaskGain;

const float kDisplayGamma = 2.2;

out vec4 fragColour;

// The output pixel of the rectangle this fragment is, from its top left.
ivec2 outputPixel() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  return ivec2(at.x - uRect.x, uDrawableHeight - 1 - at.y - uRect.y);
}

// Output pixel i of length from sourceLength pixels repeated factor times: the two source
// pixels it shows and the second's weight out of 256, in whole numbers.
ivec3 sharpTap(int i, int length, int sourceLength, int factor) {
  int enlarged = sourceLength * factor;
  // at = (i + 0.5) * enlarged / length - 0.5, as the fraction num / den.
  int num = (2 * i + 1) * enlarged - length;
  int den = 2 * length;
  int left = 0;
  int weight = 0;
  if (num > 0) {
    left = num / den;
    int rest = num - left * den;
    weight = (rest * 512 + den) / (2 * den);
  }
  if (left >= enlarged - 1) {
    left = enlarged - 1;
    weight = 0;
  }
  int right = min(left + 1, enlarged - 1);
  int first = left / factor;
  int second = right / factor;
  if (first == second || weight == 0) {
    second = first;
    weight = 0;
  }
  if (weight == 256) {
    first = second;
    weight = 0;
  }
  return ivec3(first, second, weight);
}

uvec3 colourAt(int x, int y) {
  if (uSource == 1) return texelFetch(uColours, ivec2(x, y), 0).rgb;
  uint index = texelFetch(uIndices, ivec2(x, y), 0).r;
  return texelFetch(uPalette, ivec2(int(index), 0), 0).rgb;
}

uvec3 mixColours(uvec3 a, uvec3 b, int weight) {
  return (a * uint(256 - weight) + b * uint(weight)) >> 8u;
}

vec3 sharp(ivec2 at) {
  ivec3 column = sharpTap(at.x, uRect.z, 320, uPrescale.x);
  ivec3 row = sharpTap(at.y, uRect.w, 200, uPrescale.y);
  uvec3 top = mixColours(colourAt(column.x, row.x), colourAt(column.y, row.x), column.z);
  uvec3 bottom = mixColours(colourAt(column.x, row.y), colourAt(column.y, row.y), column.z);
  return vec3(mixColours(top, bottom, row.z)) / 255.0;
}

// 1. A source pixel's linear light.
vec3 lightAt(int x, int y) {
  if (uSource == 1) return texelFetch(uLightColours, ivec2(x, y), 0).rgb;
  uint index = texelFetch(uIndices, ivec2(x, y), 0).r;
  return texelFetch(uLight, ivec2(int(index), 0), 0).rgb;
}

// 3. The row's light blurred across three columns around u.
vec3 blurred(int row, float u) {
  float c = floor(u);
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int j = -1; j <= 1; ++j) {
    float d = u - (c + float(j) + 0.5);
    float w = exp(-d * d / (2.0 * uBlurWidth * uBlurWidth));
    sum += w * lightAt(clamp(int(c) + j, 0, 319), row);
    total += w;
  }
  return sum / total;
}

vec3 crt(ivec2 at) {
  // 2. The output pixel's centre in source columns and scanlines.
  float u = (float(at.x) + 0.5) * 320.0 / float(uRect.z);
  float v = (float(at.y) + 0.5) * float(uScanlines) / float(uRect.w);
  // 4. The two nearest scanlines' beams.
  int k0 = int(floor(v - 0.5));
  float d0 = v - (float(k0) + 0.5);
  vec3 beam = vec3(0.0);
  for (int n = 0; n < 2; ++n) {
    int k = k0 + n;
    if (k < 0 || k >= uScanlines) continue;
    float d = n == 0 ? d0 : 1.0 - d0;
    vec3 light = blurred(k * 200 / uScanlines, u);
    vec3 sigma = uSigmaDark + (uSigmaBright - uSigmaDark) * light;
    beam += light * exp(-d * d / (2.0 * sigma * sigma));
  }
  vec3 lit = beam * uBeamGain;
  // 5. The mask, by the output pixel.
  vec3 mask = vec3(1.0);
  if (uMask != 0) {
    mask = vec3(uMaskDark);
    mask[at.x % 3] = 1.0;
    if (uMask == 2 && (at.y + 2 * ((at.x / 3) % 2)) % 4 == 3) mask *= uSlotDark;
  }
  lit *= mask * uMaskGain;
  // 6. Encoded for the display.
  return pow(clamp(lit, 0.0, 1.0), vec3(1.0 / kDisplayGamma));
}

void main() {
  ivec2 at = outputPixel();
  fragColour = vec4(uLook == 0 ? sharp(at) : crt(at), 1.0);
}
