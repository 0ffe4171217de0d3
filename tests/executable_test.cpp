// The uvra executable driven through its command line, headless, read back from its trace.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "run_program.h"
#include "trace_reader.h"

namespace {

using testing_run::readLines;
using testing_run::runUvra;
using testing_run::ScratchFolder;

using testing_trace::opOf;

TEST(ExecutableTest, AHeadlessRunThatCannotGetItsScreensStopsWith203AfterTheModeSet) {
  ScratchFolder folder;
  // With its store, as a show without one records nothing.
  testing_run::copyStoreInto(folder.path());
  const auto run = runUvra({"--headless", "--heap", "100000", "--trace", "t.jsonl"}, folder.path());
  EXPECT_EQ(run.exitCode, 203);
  EXPECT_EQ(run.out, "Runtime error 203 at 0002:0049.\n");
  const auto lines = readLines(folder / "t.jsonl");
  std::vector<std::string> ops;
  for (const auto& line : lines) {
    if (opOf(line) != "Refresh") ops.push_back(opOf(line));
  }
  EXPECT_EQ(ops, (std::vector<std::string>{"SetGraphicsMode", "AllocateScreens", "Exit"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(R"("code":203)"), std::string::npos);
  for (const auto& line : lines) {
    EXPECT_TRUE(std::regex_match(line, std::regex(R"re(\{"t":\d+,"op":"\w+".*\})re"))) << line;
  }
}

TEST(ExecutableTest, BadOptionsSayWhatIsWrongAndExitWith64) {
  // Every option at least once, with what would otherwise be taken for something else.
  const std::vector<std::vector<std::string>> kBad = {{"--headless=maybe"},
                                                      {"--speed", "8088"},
                                                      {"--key", "soon"},
                                                      {"--key", "100:hyper"},
                                                      {"--key", "100000000001"},
                                                      {"--reveal", "256"},
                                                      {"--closing", "-1"},
                                                      {"--heap", "700000"},
                                                      {"--seed", "x"},
                                                      {"--seed", "-1"},
                                                      {"--seed", "18446744073709551616"},
                                                      {"--trace", ""},
                                                      {"--capture", ""},
                                                      {"--scale", "0"},
                                                      {"--capture-fps", "71"},
                                                      {"--capture-scale", "0"},
                                                      {"--fullscreen=maybe"},
                                                      {"--no-such-option"},
                                                      {"stray-argument"},
                                                      {"--key"}};
  ScratchFolder folder;
  for (const auto& arguments : kBad) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
    const auto run = runUvra(arguments, folder.path());
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("uvra: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: uvra"), std::string::npos);
  }
}

// The usage line is made from the options themselves: every option --help explains is in it,
// with the name of what it takes.
TEST(ExecutableTest, TheUsageLineNamesEveryOptionOfTheHelp) {
  ScratchFolder folder;
  const auto help = runUvra({"--help"}, folder.path());
  ASSERT_EQ(help.exitCode, 0);
  const auto bad = runUvra({"--no-such-option"}, folder.path());
  const std::string usage = bad.err.substr(bad.err.find("usage: uvra"));
  std::istringstream lines(help.out);
  size_t options = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    const std::string option = line.substr(2, line.find(' ', 2) - 2);
    if (option == "--help" || option == "--version") continue;
    ++options;
    const bool named = usage.find("[" + option + "]") != std::string::npos ||
                       usage.find("[" + option + " ") != std::string::npos;
    EXPECT_TRUE(named) << option << " is not in " << usage;
  }
  EXPECT_GT(options, 20u);
}

// A stop from outside (SIGTERM, or SIGINT as Ctrl+C sends it) ends the show at the next refresh
// as Ctrl-Break does, with 255, and the trace is written to its end.
TEST(ExecutableTest, AStopSignalEndsTheShowWith255) {
  for (const int stop : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(stop));
    ScratchFolder folder;
    testing_run::copyStoreInto(folder.path());
    const auto trace = folder / "t.jsonl";
    bool sent = false;
    // Ten hours of show: long enough to be stopped in; the handlers are in once the trace is.
    const auto run =
        runUvra({"--headless", "--key", "36000000", "--trace", "t.jsonl"}, folder.path(), {},
                [&](pid_t pid) {
                  if (!sent && testing_run::bytesWritten(folder.path(), "t.jsonl") > 0) {
                    sent = ::kill(pid, stop) == 0;
                  }
                });
    EXPECT_TRUE(sent);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const auto lines = readLines(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(R"("op":"Exit","code":255)"), std::string::npos) << lines.back();
  }
}

TEST(ExecutableTest, HelpAndVersionGoToStandardOutput) {
  ScratchFolder folder;
  const auto help = runUvra({"--help"}, folder.path());
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--headless", "--key", "--seed", "--reveal", "--closing", "--speed",
                             "--heap", "--trace", "--capture", "--stats"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const auto version = runUvra({"--version"}, folder.path());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("uvra ", 0), 0u);
}

TEST(ExecutableTest, ATraceThatCannotBeWrittenIsSaidInOneLineBeforeTheShow) {
  ScratchFolder folder;
  testing_run::copyStoreInto(folder.path());
  const auto run = runUvra({"--headless", "--trace", "no/such/folder/t.jsonl"}, folder.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("no/such/folder/t.jsonl"), std::string::npos);
}

TEST(ExecutableTest, StatsAreOneLineOnStandardErrorAtExitAndOnlyWhenAsked) {
  ScratchFolder folder;
  // The show reads its store from the folder it runs in, as the build folder's own run does.
  const std::filesystem::path store = std::filesystem::path(UVRA_BUILD_DIR) / "UVRA.EXE";
  if (std::filesystem::exists(store)) std::filesystem::copy_file(store, folder / "UVRA.EXE");

  const auto quiet = runUvra({"--headless", "--key", "1000"}, folder.path());
  EXPECT_EQ(quiet.err, "");

  const auto run = runUvra({"--headless", "--key", "1000", "--stats"}, folder.path());
  EXPECT_EQ(run.out, quiet.out);
  static const std::regex line(
      R"re(uvra: stats: virtual (\d+\.\d{3}) s, (\d+) refreshes shown, wall \d+\.\d{3} s, cpu \d+\.\d{3} s\n)re");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(run.err, m, line)) << run.err;
  const double virtualSeconds = std::stod(m[1].str());
  const double refreshes = std::stod(m[2].str());
  EXPECT_GE(virtualSeconds, 1.0);
  // The display refreshes at 70.086 Hz of the machine clock; the rounding of the printed time
  // allows one refresh either way.
  EXPECT_LE(std::abs(refreshes - std::floor(virtualSeconds * 70.086)), 1.0)
      << virtualSeconds << " s, " << refreshes << " refreshes";
}

// A recording and screenshots end the line with the look each was drawn with.
TEST(ExecutableTest, StatsNameTheLookOfTheRecordingAndTheScreenshots) {
  ScratchFolder folder;
  const std::filesystem::path store = std::filesystem::path(UVRA_BUILD_DIR) / "UVRA.EXE";
  if (!std::filesystem::exists(store)) GTEST_SKIP() << "needs the built store";
  std::filesystem::copy_file(store, folder / "UVRA.EXE");
  struct Case {
    std::vector<std::string> arguments;
    std::string ending;
  };
  const Case cases[] = {
      {{"--capture", "f/", "--capture-size", "1600x1200", "--capture-look", "crt", "--capture-to",
        "50"},
       ", recorded crt-3x"},
      {{"--screenshot", "500:s.png", "--capture-size", "960x720", "--capture-look", "crt"},
       ", screenshots crt-2x"},
      {{"--capture", "g/", "--screenshot", "500:t.png"}, ", recorded sharp, screenshots sharp"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--headless", "--key", "600", "--stats"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = runUvra(arguments, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.ending + "\n")) << run.err;
  }
}

}  // namespace
