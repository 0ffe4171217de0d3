// The window, loaded when the show opens one: the module uvra-window.so that lies beside the
// executable, so that a headless run or --help never loads the display libraries.
#pragma once

#include <string>

#include "host/shared/show_window.h"

namespace host {

// The file name of the window's module, beside the executable.
inline constexpr char kWindowModuleName[] = "uvra-window.so";

// Opens the window through the module, loading it on the first call; throws std::runtime_error
// with one clear line when the module can't be loaded or no window can be opened.
[[nodiscard]] WindowOpener windowFromModule();

// The folder of the running executable, from the kernel's own link to it.
[[nodiscard]] std::string executableFolder();

}  // namespace host
