// The build-time tool that tells the page the CRT look as the show defines it
// (src/host/shared/crt_look.h), so that the page's shader gets the very constants the window's
// gets without the browser's module carrying the code that works them out: writes to the file
// it is given a JavaScript object, the tube's gamma and, for each variant, the whole output rows
// a scanline from which auto draws it and its constants.
//
// usage: uvra-looks FILE
#include <cstdio>
#include <fstream>
#include <iostream>

#include "host/shared/crt_look.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: uvra-looks FILE\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "{ tubeGamma: " << host::kTubeGamma << ", variants: [";
  // Past this many rows a scanline, auto draws what it draws at it.
  constexpr int kMostRows = 8;
  host::LookVariant last = host::LookVariant::Sharp;
  for (int rows = 1; rows <= kMostRows; ++rows) {
    // A wide output, so that the picture takes its whole height.
    const host::LookVariant variant = host::chooseLook(
        2 * host::kMonitorScanlines * rows, host::kMonitorScanlines * rows, host::Look::Auto);
    if (variant == last) continue;
    last = variant;
    const host::CrtParameters p = host::crtParameters(variant);
    char line[400];
    std::snprintf(line, sizeof line,
                  "\n{ name: \"%s\", fromRows: %d, scanlines: %d, blurWidth: %.9g, "
                  "sigmaDark: %.9g, sigmaBright: %.9g, mask: %d, maskDark: %.9g, "
                  "slotDark: %.9g, beamGain: %.9g, maskGain: %.9g },",
                  host::nameOf(variant).data(), rows, p.scanlines, p.blurWidth, p.sigmaDark,
                  p.sigmaBright, static_cast<int>(p.mask), p.maskDark, p.slotDark, p.beamGain,
                  p.maskGain);
    out << line;
  }
  out << "\n] }";
  if (!out.flush()) {
    std::cerr << "uvra-looks: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
