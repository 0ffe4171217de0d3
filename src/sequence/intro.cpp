#include "sequence/intro.h"

#include "pc/runtime.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "sequence/phase_trace.h"
#include "sequence/title_card.h"
#include "transitions/closing.h"
#include "transitions/reveal.h"
#include "video/adapter.h"
#include "video/screens.h"

namespace uvra {
namespace {

constexpr uint8_t kScreensAllocated = 3;
constexpr int16_t kFirstPanOffset = 1;   // the strip column at the display's left edge, first
constexpr int16_t kLastPanOffset = 194;  // and last (C2h)
constexpr uint8_t kClosingColour = 0;    // the colour the closing transition leaves the display in
constexpr uint8_t kExitCode = 0;

// The pan offset: the sequence's own 16-bit counter, which the key test may move to a sweep's end.
int16_t PanOffset;

void StartUp() {
  ClearProgramGlobals();
  InitScreens();
  rt::Randomize();
  SetGraphicsMode();
  AllocateScreens(kScreensAllocated);
  SetColor(kTitleColour, 0, 0, 0);
}

// After each frame: a waiting key moves the offset to the sweep's last value, ending the sweep.
void TestKeyEndsSweep(int16_t sweepEnd) {
  if (rt::KeyPressed()) PanOffset = sweepEnd;
}

}  // namespace

void ClearProgramGlobals() {
  ScreenTable = {};
  WorkPalette.fill(0);
  PicturePalette.fill(0);
  PanOffset = 0;
}

void ShowPanFrame(int16_t i) {
  const Screen composition = ScreenTable.handle[1];
  CopyRect(i, 0, 319, 199, ScreenTable.handle[2], 0, 0, composition);
  CopyRect(0, 0, static_cast<int16_t>(i - 1), 199, ScreenTable.handle[3],
           static_cast<int16_t>(320 - i), 0, composition);
  CopyScreen(composition, DisplayScreen);
  TracePhase("PanFrame", "offset", i);
}

void PanUntilKey() {
  for (;;) {
    for (PanOffset = kFirstPanOffset; PanOffset <= kLastPanOffset; ++PanOffset) {
      ShowPanFrame(PanOffset);
      TestKeyEndsSweep(kLastPanOffset);
    }
    if (rt::KeyPressed()) return;
    for (PanOffset = kLastPanOffset; PanOffset >= kFirstPanOffset; --PanOffset) {
      ShowPanFrame(PanOffset);
      TestKeyEndsSweep(kFirstPanOffset);
    }
    if (rt::KeyPressed()) return;
  }
}

void RunIntro(const IntroChoices& choices) {
  StartUp();
  ShowTitleCard();
  TracePhase("ShowTitleCard");
  LoadPicture(kStoreFileName, kFirstRecordOffset, ScreenTable.handle[2]);
  TracePhase("LoadPicture", "offset", kFirstRecordOffset);
  LoadPicture(kStoreFileName, kSecondRecordOffset, ScreenTable.handle[3]);
  TracePhase("LoadPicture", "offset", kSecondRecordOffset);
  HideTitleCard();
  TracePhase("HideTitleCard");
  ApplyPicturePalette();
  TracePhase("ApplyPicturePalette");
  // The kind is 1 + a draw below the number of kinds.
  const auto drawnReveal = static_cast<uint8_t>(1 + rt::Random(kRevealKinds));
  const uint8_t revealKind = choices.reveal.value_or(drawnReveal);
  Reveal(ScreenTable.handle[2], DisplayScreen, revealKind);
  TracePhase("Reveal", "kind", revealKind);
  PanUntilKey();
  (void)rt::ReadKey();
  const auto drawnClosing = static_cast<uint8_t>(1 + rt::Random(kClosingKinds));
  const uint8_t closingKind = choices.closing.value_or(drawnClosing);
  CloseScreen(DisplayScreen, kClosingColour, closingKind);
  TracePhase("CloseScreen", "kind", closingKind);
  SetTextMode();
  rt::Halt(kExitCode);
}

}  // namespace uvra
