// The layers' includes point only downwards: the host over the program over the PC, the packer
// over the program, and the command line's layout and the PNG writer over nothing of the project;
// nothing of src/ reaches up into tools/. The build's include roots already refuse most wrong
// includes; this reads every source file and names the ones that break a rule, including those
// no include root can express.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layer of src/ that a file or an include belongs to: its top folder ("video/screens.h"), or
// for the host, the floor of it ("host/shared/colour.h" is host/shared).
std::string folderOf(const std::string& relative) {
  const size_t slash = relative.find('/');
  if (relative.substr(0, slash) != "host") return relative.substr(0, slash);
  return relative.substr(0, relative.find('/', slash + 1));
}

// Every "quoted" include of a file, as written.
std::vector<std::string> includesOf(const fs::path& file) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> found;
  std::ifstream in(file);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, match, kInclude)) found.push_back(match[1]);
  }
  return found;
}

// The folders given, with the program's and the PC's, which every floor of the host may include.
std::set<std::string> andTheProgram(std::set<std::string> folders) {
  folders.insert({"sequence", "transitions", "palette", "picture", "video", "pc"});
  return folders;
}

// What each folder of src/ may include: the program's folders each reach only those below them
// (sequence -> transitions -> palette, picture -> video), and the PC only itself. The packer
// stands on the program and the PC (it loads the store it writes on an emulated PC), never on
// the host; the command line's layout and the PNG writer stand on nothing of the project, and
// the shared host and the page tell a setting's refusals in the command line's words. The
// host's floors stand on what every host shares, never the other way round: recordings on it, the
// window on recordings (Print Screen), the browser's host on it alone, and the native program on
// recordings and the packer, reaching the window only as the module it loads.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"pc", {"pc"}},
    {"video", {"video", "pc"}},
    {"palette", {"palette", "video", "pc"}},
    {"picture", {"picture", "video", "pc"}},
    {"transitions", {"transitions", "palette", "picture", "video", "pc"}},
    {"sequence", {"sequence", "transitions", "palette", "picture", "video", "pc"}},
    {"command_line", {"command_line"}},
    {"png", {"png"}},
    {"pack", {"pack", "png", "sequence", "transitions", "palette", "picture", "video", "pc"}},
    {"host/shared", andTheProgram({"host/shared", "command_line"})},
    {"host/capture", andTheProgram({"host/capture", "host/shared", "png"})},
    {"host/window", andTheProgram({"host/window", "host/capture", "host/shared"})},
    {"host/web", andTheProgram({"host/web", "host/shared", "command_line"})},
    {"host/native",
     andTheProgram({"host/native", "host/capture", "host/shared", "pack", "command_line", "png"})},
};

// The program's folders, which use the PC only through its run time.
const std::set<std::string> kProgramFolders = {"sequence", "transitions", "palette", "picture",
                                               "video"};

// The folders of tools/ that are no folder of src/: a tool's own code, above every layer.
const std::set<std::string>& toolFolders() {
  static const std::set<std::string> kTools = [] {
    std::set<std::string> tools;
    for (const auto& entry : fs::directory_iterator(fs::path(UVRA_SOURCE_DIR) / "tools")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory() && !kMayInclude.contains(name)) tools.insert(name);
    }
    return tools;
  }();
  return kTools;
}

// The PC's headers the program may use: the run time everywhere; the hardware only in src/video.
const std::set<std::string> kRunTimeHeaders = {"pc/runtime.h"};
const std::set<std::string> kHardwareHeaders = {"pc/hardware.h", "pc/vga.h"};

// Every rule a file of src/ at relative (e.g. "video/screens.cpp") breaks with include.
std::vector<std::string> brokenRules(const std::string& relative, const std::string& include) {
  std::vector<std::string> broken;
  const std::string from = folderOf(relative);
  const std::string to = folderOf(include);
  const auto allowed = kMayInclude.find(from);
  if (allowed == kMayInclude.end()) return {relative + " lies in no layer"};
  if (toolFolders().contains(to)) return {relative + " reaches up into tools/: " + include};
  if (!kMayInclude.contains(to)) return broken;  // a file beside it, not a layer's
  if (!allowed->second.contains(to)) broken.push_back(relative + " includes " + include);
  if (kProgramFolders.contains(from) && to == "pc") {
    const bool hardware = kHardwareHeaders.contains(include);
    if (hardware && from != "video") {
      broken.push_back(relative + " reaches the hardware past src/video: " + include);
    }
    if (!hardware && !kRunTimeHeaders.contains(include)) {
      broken.push_back(relative + " uses the PC other than through its run time: " + include);
    }
  }
  return broken;
}

TEST(IncludeDirections, TheRulesThemselvesTellRightFromWrong) {
  struct Case {
    const char* file;
    const char* include;
    bool right;
  };
  constexpr Case kCases[] = {
      {"video/adapter.cpp", "pc/hardware.h", true},
      {"transitions/reveal.cpp", "video/lines.h", true},
      {"sequence/intro.cpp", "pc/runtime.h", true},
      {"host/native/show.cpp", "sequence/intro.h", true},
      {"host/native/show.cpp", "host/capture/recording.h", true},
      {"host/window/print_screen.cpp", "host/capture/screenshot.h", true},
      {"host/web/main.cpp", "host/shared/show_parts.h", true},
      {"host/shared/show_parts.cpp", "host/capture/recording.h", false},
      {"host/shared/colour.cpp", "host/native/show.h", false},
      {"host/capture/recording.cpp", "host/window/display.h", false},
      {"host/window/display.cpp", "host/native/command_line.h", false},
      {"host/web/display.cpp", "host/capture/recording.h", false},
      {"host/native/show.cpp", "host/web/page.h", false},
      {"host/native/main.cpp", "host/window/display.h", false},
      {"host/elsewhere/file.cpp", "host/shared/colour.h", false},
      {"pc/machine.cpp", "video/screens.h", false},
      {"pc/machine.cpp", "host/native/show.h", false},
      {"video/screens.cpp", "host/capture/recording.h", false},
      {"video/screens.cpp", "transitions/reveal.h", false},
      {"palette/fades.cpp", "pc/hardware.h", false},
      {"picture/loader.cpp", "pc/machine.h", false},
      {"pack/shown_pictures.cpp", "pc/machine.h", true},
      {"pack/files.cpp", "video/screens.h", true},
      {"pack/preview.cpp", "png/writer.h", true},
      {"host/native/command_line.cpp", "pack/picture_reader.h", true},
      {"host/shared/show_settings.cpp", "pack/picture_reader.h", false},
      {"host/native/command_line.cpp", "command_line/help_formatter.h", true},
      {"host/shared/show_settings.cpp", "command_line/choices.h", true},
      {"command_line/error_words.cpp", "command_line/help_formatter.h", true},
      {"pack/files.cpp", "host/native/show.h", false},
      {"pack/files.cpp", "command_line/help_formatter.h", false},
      {"pack/files.cpp", "paint/scene.h", false},
      {"picture/loader.cpp", "pack/error.h", false},
      {"command_line/error_words.cpp", "pc/runtime.h", false},
      {"command_line/help_formatter.cpp", "host/native/command_line.h", false},
      {"png/writer.cpp", "pack/error.h", false},
      {"host/capture/png_frames.cpp", "icon/png_file.h", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
    EXPECT_EQ(brokenRules(c.file, c.include).empty(), c.right);
  }
}

TEST(IncludeDirections, EverySourceFileKeepsToTheLayers) {
  const fs::path src = fs::path(UVRA_SOURCE_DIR) / "src";
  size_t files = 0;
  std::vector<std::string> broken;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++files;
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    for (const std::string& include : includesOf(entry.path())) {
      for (std::string& rule : brokenRules(relative, include)) broken.push_back(std::move(rule));
    }
  }
  EXPECT_GT(files, 50u);
  for (const std::string& rule : broken) ADD_FAILURE() << rule;
}

}  // namespace
