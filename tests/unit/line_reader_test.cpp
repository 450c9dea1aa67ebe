/*
 * Checks ReadLine by writing exact bytes to a temporary file, reading them back until it reports
 * the end, and comparing both the stripped lines and the raw text.
 */
#include "io/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct LineCase {
  const char* what;
  // A std::string with an explicit length where needed, since a plain literal would end at the NUL
  // byte.
  std::string file;
  std::vector<std::string> lines;   // without their line ends
  std::vector<std::string> asRead;  // as the transcript keeps them
};

// In the last row the 7 surplus characters vanish from both results, yet the raw text keeps its
// line end and the next line starts at y.
const LineCase LineCases[] = {
    {"empty file", "", {}, {}},
    {"LF", "ab\ncd\n", {"ab", "cd"}, {"ab\n", "cd\n"}},
    {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}, {"ab\r\n", "cd\r\n"}},
    {"no line end at the end", "ab\ncd", {"ab", "cd"}, {"ab\n", "cd"}},
    {"a CR at the end of the file", "ab\r", {"ab"}, {"ab\r"}},
    {"only the last CR goes", "ab\r\r\n", {"ab\r"}, {"ab\r\r\n"}},
    {"a CR inside stays", "a\rb\n", {"a\rb"}, {"a\rb\n"}},
    {"empty lines", "\n\r\n", {"", ""}, {"\n", "\r\n"}},
    {"a NUL byte ends no line", std::string("a\0b\nc\n", 6), {std::string("a\0b", 3), "c"},
     {std::string("a\0b\n", 4), "c\n"}},
    {"a line of 10000 characters", std::string(10000, 'x') + "\ny\n", {std::string(10000, 'x'), "y"},
     {std::string(10000, 'x') + "\n", "y\n"}},
    {"beyond the longest line kept", std::string(MaxLineLength + 7, 'x') + "\ny\n",
     {std::string(MaxLineLength, 'x'), "y"}, {std::string(MaxLineLength, 'x') + "\n", "y\n"}},
};

TEST(LineReader, ReadsWholeLinesWithoutTheirEnds) {
  for (const LineCase& c : LineCases) {
    SCOPED_TRACE(c.what);
    // tmpfile opens in binary mode, so CR and LF reach ReadLine unchanged.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(c.file.data(), 1, c.file.size(), f);
    // Needed between writing and reading on the same stream.
    std::rewind(f);
    std::vector<std::string> lines, asRead;
    // Both strings are reused across calls, so text left over from the previous line would show up
    // as a mismatch.
    std::string line, raw;
    while (ReadLine(f, line, &raw)) {
      lines.push_back(line);
      asRead.push_back(raw);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(asRead, c.asRead);
    EXPECT_FALSE(ReadLine(f, line));  // and stays at the end
    std::fclose(f);
  }
}

}  // namespace
