// The show in a browser: the PC and the program compiled to WebAssembly, shown on the page's
// canvas. The page hands over the picture store's bytes, which the program reads as its file
// UVRA.EXE, and says in its query string how to play (page_query.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/shared/crt_look.h"
#include "host/shared/flash_warning.h"
#include "host/shared/show_parts.h"
#include "host/web/display.h"
#include "host/web/page.h"
#include "host/web/page_query.h"
#include "pc/display_timing.h"
#include "pc/machine.h"
#include "picture/store_format.h"
#include "sequence/intro.h"

int main() {
  const host::ParsedQuery parsed = host::parsePageQuery(host::page::query());
  if (!parsed.settings) {
    host::page::showProblem(parsed.error);
    return host::kUsageExitCode;
  }
  host::PageSettings settings = *parsed.settings;
  // The seed is drawn here, from the page's time of day as the run time would, so that the page
  // can name it in its link.
  const pc::TimeOfDay startTime = host::page::timeOfDay();
  if (!settings.show.seed) settings.show.seed = host::seedOfTimeOfDay(startTime);
  host::page::showSeed(std::to_string(*settings.show.seed));
  host::page::showRefreshPeriod(
      static_cast<double>(pc::kRefreshNumeratorPs) /
      static_cast<double>(pc::kRefreshDenominator * pc::kPsPerMicrosecond));

  pc::MachineConfig config = host::machineConfigFor(settings.show, settings.headless);
  config.startTime = startTime;
  config.echoConsole = false;  // the page shows the console's text when the show ends
  pc::Machine machine(config);
  // The store the page fetched, held for the program's file UVRA.EXE; without it the open fails
  // as on a PC without the file.
  const std::optional<std::vector<uint8_t>> store = host::page::store();
  machine.files().serveOnlyHeld();
  if (store) machine.files().hold(uvra::kStoreFileName, *store);
  const uvra::IntroChoices choices = host::introChoicesFor(settings.show);
  // Before the show; one without a store plays no kind, and has none to warn of.
  host::page::showFlashWarning(
      store ? host::flashWarning(host::kindsPlayed(*settings.show.seed, choices)) : "");
  host::WebDisplay display(machine, {settings.headless, settings.holdAt});
  machine.setDisplayEnd(&display);
  host::PageObserver observer(settings.trace);
  machine.setObserver(&observer);
  const int code = machine.run([&choices] { uvra::RunIntro(choices); });
  display.tellKeysPressed();
  host::page::showExit(code, machine.console());
  return code;
}
