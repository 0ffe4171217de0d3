// The help of uvra and uvra-pack as a newcomer reads it, and the command lines they refuse: the
// help fits a terminal of 80 columns, groups the options and gives each its default; a misspelt
// option gets the name meant; a refusal says in words what is wrong, never in the parser's terms.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/native/command_line.h"
#include "run_program.h"

namespace {

using testing_run::runProgram;
using testing_run::ScratchFolder;

enum class Program { Uvra, Pack };

std::string executableOf(Program program) {
  return program == Program::Uvra ? UVRA_EXECUTABLE : UVRA_PACK_EXECUTABLE;
}

std::string nameOf(Program program) {
  return program == Program::Uvra ? "uvra" : "uvra-pack";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What the parser says in its own terms, which no help or refusal shows a user.
const char* const kParserWords[] = {
    "(0x)",         ":{",        "At Most",  "required", "not in {", "Could not",
    "not expected", "Excludes:", "REQUIRED", "FLOAT",    "TEXT"};

// uvra carries its help as its command line makes it, and prints that without building the
// command line: the help it prints must be the one the options make now, for -h as for --help.
TEST(HelpTest, TheShowsCarriedHelpIsTheOneItsCommandLineMakes) {
  const char* const argv[] = {"uvra", "--help", nullptr};
  testing::internal::CaptureStdout();
  const host::ParsedCommandLine parsed = host::parseCommandLine(2, argv);
  std::cout.flush();
  const std::string made = testing::internal::GetCapturedStdout();
  ASSERT_EQ(parsed.exitCode, 0);
  ASSERT_FALSE(parsed.options);
  ScratchFolder folder;
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const auto run = runProgram(UVRA_EXECUTABLE, {flag}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, made);
  }
}

TEST(HelpTest, FitsIn80ColumnsAndGivesEveryOptionItsGroupAndDefault) {
  struct Case {
    Program program;
    std::vector<std::string> groups;  // the headings, in order
  };
  const Case kCases[] = {
      {Program::Uvra,
       {"Playing the show:", "Recording the show:", "The emulated PC:", "Your own pictures:",
        "About uvra:"}},
      {Program::Pack,
       {"The pictures:", "Fit and colours:", "What is written:", "About uvra-pack:"}},
  };
  ScratchFolder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(nameOf(c.program));
    const auto run = runProgram(executableOf(c.program), {"--help"}, folder.path());
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: " + nameOf(c.program) + " ", 0), 0u) << run.out;
    for (const char* words : kParserWords) {
      EXPECT_EQ(run.out.find(words), std::string::npos) << words;
    }

    const std::vector<std::string> lines = linesOf(run.out);
    std::vector<std::string> headings;
    // Each option's lines: its name at two spaces in, its text beside and below it.
    std::vector<std::string> blocks;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 80u) << line;
      if (line.empty()) continue;
      if (line.back() == ':' && line[0] != ' ' && line != "Options:") headings.push_back(line);
      if (line.rfind("  -", 0) == 0) {
        blocks.push_back(line);
      } else if (line.rfind("   ", 0) == 0 && !blocks.empty()) {
        blocks.back() += " " + line;
      }
    }
    EXPECT_EQ(headings, c.groups);
    EXPECT_GT(blocks.size(), c.program == Program::Uvra ? 25u : 6u);
    for (const std::string& block : blocks) {
      if (block.rfind("  -h, --help", 0) == 0 || block.rfind("  --version", 0) == 0) continue;
      EXPECT_NE(block.find("default"), std::string::npos) << block;
    }
  }
}

TEST(HelpTest, AMisspeltOptionNamesTheOneMeant) {
  struct Case {
    Program program;
    std::string misspelt;
    std::string meant;  // empty: none is near enough to name
  };
  const Case kCases[] = {
      {Program::Uvra, "--headles", "--headless"},
      {Program::Uvra, "-headless", "--headless"},  // one dash, not -h and the rest
      {Program::Uvra, "--Seed", "--seed"},
      {Program::Uvra, "--kye", "--key"},
      {Program::Uvra, "--fulscreen", "--fullscreen"},
      {Program::Uvra, "--capture_rate", "--capture-rate"},
      {Program::Uvra, "--captrue", "--capture"},
      {Program::Uvra, "--screnshot", "--screenshot"},
      {Program::Uvra, "--pictrues", "--pictures"},
      {Program::Uvra, "--capture-loss", "--capture-lossless"},  // the only one it begins
      {Program::Uvra, "--display-hx=60", "--display-hz"},
      {Program::Uvra, "--frame-blendd", "--frame-blend"},
      {Program::Uvra, "--no-such-option", ""},
      {Program::Uvra, "--x", ""},
      {Program::Pack, "--outt", "--out"},
      {Program::Pack, "-panorama", "--panorama"},
      {Program::Pack, "--pano", "--panorama"},
      {Program::Pack, "--keep-pallete", "--keep-palette"},
      {Program::Pack, "--dihter", "--dither"},
      {Program::Pack, "--colours", ""},
  };
  ScratchFolder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(nameOf(c.program) + " " + c.misspelt);
    const auto run =
        runProgram(executableOf(c.program), {c.misspelt, "a.png", "b.png"}, folder.path());
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.out, "");
    const std::string name = c.misspelt.substr(0, c.misspelt.find('='));
    std::string said = nameOf(c.program) + ": unknown option " + name;
    if (!c.meant.empty()) said += ": did you mean " + c.meant + "?";
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first.substr(0, said.size()), said) << run.err;
    // Nothing more on the line than the usage uvra-pack adds in brackets.
    EXPECT_TRUE(first.size() == said.size() || first.compare(said.size(), 2, " (") == 0) << first;
  }
}

TEST(HelpTest, ACommandLineRefusedSaysInWordsWhatIsWrong) {
  struct Case {
    Program program;
    std::vector<std::string> arguments;
    std::string said;  // the first line, after the program's name
  };
  const Case kCases[] = {
      {Program::Uvra,
       {"--pictures", "a.png", "b.png", "c.png"},
       "--pictures takes one or two pictures, not 3"},
      {Program::Uvra, {"--vsync", "maybe"}, "--vsync takes on or off, not 'maybe'"},
      {Program::Uvra, {"--speed", "8088"}, "--speed takes 486, 386 or pentium, not '8088'"},
      {Program::Uvra, {"--scanout", "diagonal"}, "--scanout takes refresh or beam, not 'diagonal'"},
      {Program::Uvra,
       {"--headless=maybe"},
       "--headless is a switch and takes no value, not 'maybe'"},
      {Program::Uvra, {"--headless", "--key"}, "--key wants a value: --key MS[:NAME]"},
      {Program::Uvra, {"--screenshot"}, "--screenshot wants a value: --screenshot MS:FILE.png"},
      {Program::Uvra,
       {"--headless", "photo.jpg"},
       "unexpected 'photo.jpg': uvra takes options only, each beginning with --"},
      {Program::Uvra,
       {"--scale", "0x10"},
       "--scale wants a whole number from 1 to 16 in decimal digits, not '0x10'"},
      {Program::Pack,
       {"a.png", "b.png", "c.png"},
       "give two pictures, or one with --panorama, not 3"},
      {Program::Pack, {"a.png"}, "give two pictures, or one with --panorama, not 1"},
      {Program::Pack,
       {"--fit", "squash", "a.png", "b.png"},
       "--fit takes cover, contain or stretch, not 'squash'"},
      {Program::Pack,
       {"--dither", "2", "a.png", "b.png"},
       "--dither takes a number from 0 to 1, not '2'"},
      {Program::Pack,
       {"--keep-palette", "--new-palette", "a.png", "b.png"},
       "give --keep-palette or --new-palette, not both"},
      {Program::Pack, {"--panorama"}, "--panorama wants a value: --panorama WIDE"},
  };
  ScratchFolder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(nameOf(c.program) + " " + c.said);
    const auto run = runProgram(executableOf(c.program), c.arguments, folder.path());
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.out, "");
    const std::string said = nameOf(c.program) + ": " + c.said;
    EXPECT_EQ(run.err.substr(0, said.size()), said) << run.err;
    for (const char* words : kParserWords) {
      EXPECT_EQ(run.err.find(words), std::string::npos) << words << " in " << run.err;
    }
    // The usage after that line fits a terminal too.
    std::istringstream usage(run.err.substr(run.err.find('\n') + 1));
    for (std::string line; std::getline(usage, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
