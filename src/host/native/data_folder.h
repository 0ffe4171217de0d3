// --data: the show opens UVRA.EXE in the current folder, so an installed show is run from the
// folder its store was installed to, wherever the user started it.
#pragma once

#include "host/native/command_line.h"

namespace host {

// Notes where uvra was started in options.startFolder. With --data, makes every path the options
// name absolute against the current folder and then changes to the data folder; without it, does
// nothing. Throws std::runtime_error with one line naming the folder when it can't be entered.
void enterDataFolder(Options& options);

}  // namespace host
