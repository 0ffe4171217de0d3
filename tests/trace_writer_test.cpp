// The trace's lines: one JSON object each, with the time, the op and its fields.
#include <gtest/gtest.h>

#include "host/shared/trace_writer.h"

namespace {

// Builds events by hand, formats them at a fixed time and compares the text exactly, so a change
// in key order, spacing or digit padding fails here. Events with no colour expect no rgb key.
TEST(TraceWriterTest, FormatsEachKindOfField) {
  struct Case {
    pc::Event event;
    const char* line;
  };
  pc::Event setColor{.op = "SetColor"};
  setColor.with("index", 1);
  setColor.rgb = {63, 0, 12};
  setColor.hasRgb = true;
  pc::Event refresh{.op = "Refresh"};
  // The leading zeros must survive: 0x00ab12cd is expected as eight lowercase digits, not as
  // ab12cd.
  refresh.with("n", 7).withHex("crc32", 0x00ab12cd);
  pc::Event exit{.op = "Exit"};
  exit.with("code", 255);
  const Case kCases[] = {
      {pc::Event{.op = "WaitRetrace"}, R"({"t":12,"op":"WaitRetrace"})"},
      {setColor, R"({"t":12,"op":"SetColor","index":1,"rgb":[63,0,12]})"},
      {refresh, R"({"t":12,"op":"Refresh","n":7,"crc32":"00ab12cd"})"},
      {exit, R"({"t":12,"op":"Exit","code":255})"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(host::TraceWriter::format(12, c.event), c.line);
  }
}

TEST(TraceWriterTest, APaletteIsWrittenAs1536LowercaseHexDigits) {
  std::array<uint8_t, 768> palette{};
  // Marking only the first and last bytes checks both ends of the string, and 0x0a checks that a
  // small value keeps its leading zero.
  palette[0] = 0x3f;
  palette[767] = 0x0a;
  pc::Event event{.op = "SetPalette"};
  event.palette = palette.data();
  const std::string line = host::TraceWriter::format(0, event);
  const std::string prefix = R"({"t":0,"op":"SetPalette","rgb":")";
  // 768 bytes at two digits each make 1,536; the other 2 are the closing quote and brace.
  ASSERT_EQ(line.size(), prefix.size() + 1'536 + 2);
  EXPECT_EQ(line.substr(0, prefix.size() + 4), prefix + "3f00");
  EXPECT_EQ(line.substr(line.size() - 4), "0a\"}");
}

TEST(TraceWriterTest, AnEventHoldsSixFieldsAndRefusesASeventh) {
  pc::Event event{.op = "Six"};
  event.with("a", 1).with("b", 2).with("c", 3).with("d", 4).with("e", 5).withHex("f", 6);
  EXPECT_EQ(host::TraceWriter::format(0, event),
            R"({"t":0,"op":"Six","a":1,"b":2,"c":3,"d":4,"e":5,"f":"00000006"})");
  // Plain and hex fields share one limit, so either call must throw once six are held.
  EXPECT_THROW(event.with("g", 7), std::length_error);
  EXPECT_THROW(event.withHex("g", 7), std::length_error);
}

}  // namespace
