#include "host/native/window_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace host {
namespace {

using OpenWindow = ShowWindow* (*)(pc::Machine&, const WindowSettings&);

// The module's entry, loaded once; the module stays loaded until the process ends, since the
// window's code runs until then.
OpenWindow loadedEntry() {
  static const OpenWindow entry = [] {
    // Only the module beside the executable: never one found through the library path or the
    // current folder.
    const std::string path = executableFolder() + "/" + kWindowModuleName;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      throw std::runtime_error("cannot load the window from " + path + ": " + ::dlerror() +
                               " (--headless plays the show without one)");
    }
    void* symbol = ::dlsym(module, "uvra_open_window");
    if (symbol == nullptr) {
      throw std::runtime_error(path + " is not uvra's window module: it has no uvra_open_window");
    }
    return reinterpret_cast<OpenWindow>(symbol);
  }();
  return entry;
}

}  // namespace

WindowOpener windowFromModule() {
  return [](pc::Machine& machine, const WindowSettings& settings) {
    return std::unique_ptr<ShowWindow>(loadedEntry()(machine, settings));
  };
}

std::string executableFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot tell where uvra lies: " + ec.message());
  return self.parent_path().string();
}

}  // namespace host
