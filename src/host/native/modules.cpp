#include "host/native/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace host {
namespace {

using OpenWindow = ShowWindow* (*)(pc::Machine&, const WindowSettings&);
using PackFiles = void (*)(const pack::PackRequest&, const std::string&, pack::PackedFiles&);
using Writers = const PictureWriters* (*)();

// The entry of the module called file, which serves whatFor; the module stays loaded until the
// process ends, since its code runs until then. Only the module beside the executable is loaded,
// never one found through the library path or the current folder.
void* moduleEntry(const std::string& file, const char* entry, const std::string& whatFor) {
  const std::string path = executableFolder() + "/" + file;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    throw std::runtime_error("cannot load " + whatFor + " from " + path + ": " + ::dlerror());
  }
  void* symbol = ::dlsym(module, entry);
  if (symbol == nullptr) {
    throw std::runtime_error(path + " is not uvra's module for " + whatFor + ": it has no " +
                             entry);
  }
  return symbol;
}

}  // namespace

WindowOpener windowFromModule() {
  return [](pc::Machine& machine, const WindowSettings& settings) {
    static const auto open = reinterpret_cast<OpenWindow>(moduleEntry(
        kWindowModuleName, "uvra_open_window", "the window (--headless plays without one)"));
    return std::unique_ptr<ShowWindow>(open(machine, settings));
  };
}

pack::PackedFiles packFilesThroughModule(const pack::PackRequest& request, const std::string& out) {
  static const auto packFiles = reinterpret_cast<PackFiles>(
      moduleEntry(kPicturesModuleName, "uvra_pack_files", "the photo pipeline of --pictures"));
  pack::PackedFiles packed;
  packFiles(request, out, packed);
  return packed;
}

const PictureWriters& pictureWritersFromModule() {
  static const PictureWriters* const writers = reinterpret_cast<Writers>(
      moduleEntry(kRecordingModuleName, "uvra_picture_writers", "the PNG and GIF writers"))();
  return *writers;
}

std::string executableFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot tell where uvra lies: " + ec.message());
  return self.parent_path().string();
}

}  // namespace host
