#include "host/native/data_folder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace host {
namespace {

// A path the user gave relative to where uvra was started keeps meaning that place.
void makeAbsolute(std::string& path) {
  if (path.empty() || path == "-") return;  // "-" is standard output
  path = std::filesystem::absolute(path).string();
}

}  // namespace

void enterDataFolder(Options& options) {
  std::error_code here;
  options.startFolder = std::filesystem::current_path(here).string();
  if (options.dataPath.empty()) return;
  makeAbsolute(options.tracePath);
  makeAbsolute(options.capturePath);
  for (ScreenshotRequest& shot : options.screenshots) makeAbsolute(shot.path);
  std::error_code error;
  std::filesystem::current_path(options.dataPath, error);
  if (error) {
    throw std::runtime_error("--data: can't enter the folder '" + options.dataPath +
                             "': " + error.message() + " (give the folder that holds UVRA.EXE)");
  }
}

}  // namespace host
