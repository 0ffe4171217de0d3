// The show in a browser: the PC and the program compiled to WebAssembly, shown on the page's
// canvas. The page writes the picture store UVRA.EXE into the current folder before this starts.
#include "host/web_display.h"
#include "host/web_page.h"
#include "pc/machine.h"
#include "sequence/intro.h"

int main() {
  pc::MachineConfig config;
  config.startTime = host::page::timeOfDay();
  config.echoConsole = false;  // the page shows the console's text when the show ends
  pc::Machine machine(config);
  host::WebDisplay display(machine);
  machine.setDisplayEnd(&display);
  const int code = machine.run([] { uvra::RunIntro(); });
  host::page::showExit(code, machine.console());
  return code;
}
