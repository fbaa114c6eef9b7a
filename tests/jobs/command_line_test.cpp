#include "jobs/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/ascii_case.h"

namespace vossbar {
namespace {

using Args = std::vector<std::u16string>;

struct SplitCase {
  const char* what;
  std::u16string line;
  Args expected;
};

const SplitCase kSplitCases[] = {
    {"empty line", u"", {}},
    {"program name only", u"vossbar.exe", {}},
    {"only blanks after the name", u"vossbar.exe  \t  \t", {}},
    {"a plain call", u"vossbar.exe enc a.txt b.vsb des", {u"enc", u"a.txt", u"b.vsb", u"des"}},
    {"quoted program path with spaces",
     u"\"C:\\Program Files\\vossbar.exe\" enc a b des", {u"enc", u"a", u"b", u"des"}},
    {"quoted program name with nothing after its quote",
     u"\"C:\\Program Files\\vossbar.exe\"enc a b des", {u"enc", u"a", u"b", u"des"}},
    {"quoted program name and two spaces", u"\"vossbar.exe\"  enc", {u"enc"}},
    {"unterminated quoted program name swallows the line", u"\"C:\\vossbar enc a b des", {}},
    {"a quote inside a plain program name does not matter", u"C:\\my\"tool.exe enc", {u"enc"}},
    {"the program name ends at a space, not a tab",
     u"vossbar.exe\tenc a b des", {u"a", u"b", u"des"}},
    {"quoted input path with spaces, quotes removed",
     u"vossbar.exe enc \"C:\\My Files\\a b.txt\" out.vsb des",
     {u"enc", u"C:\\My Files\\a b.txt", u"out.vsb", u"des"}},
    {"tabs and runs of spaces separate", u"vossbar.exe enc\t\ta.txt    b\t des",
     {u"enc", u"a.txt", u"b", u"des"}},
    {"control characters separate", u"v.exe a\x01" u"b\x1f" u"c\r\nd", {u"a", u"b", u"c", u"d"}},
    {"DEL and no-break space do not separate", u"v.exe a\x7f" u"b c\u00a0d", {u"a\x7f" u"b", u"c\u00a0d"}},
    {"empty quoted argument counts", u"v.exe enc \"\" out.vsb des", {u"enc", u"", u"out.vsb", u"des"}},
    {"two empty quoted arguments", u"v.exe \"\"\"\"", {u"", u""}},
    {"a lone quote at the end is an empty argument", u"v.exe enc \"", {u"enc", u""}},
    {"unterminated quote runs to the end of the line", u"v.exe enc \"C:\\a b  c\t",
     {u"enc", u"C:\\a b  c\t"}},
    {"a quote inside a word ends it and starts a quoted argument", u"v.exe ab\"c d\"",
     {u"ab", u"c d"}},
    {"a word right after a closing quote is a new argument", u"v.exe \"a\"b", {u"a", u"b"}},
    {"Chinese paths pass unchanged",
     u"vossbar.exe enc \"D:\\文件 夹\\秘密.txt\" 输出.vsb rc4",
     {u"enc", u"D:\\文件 夹\\秘密.txt", u"输出.vsb", u"rc4"}},
    {"Chinese program path with spaces", u"\"C:\\程序 文件\\加密.exe\" dec 甲 乙 des",
     {u"dec", u"甲", u"乙", u"des"}},
    {"characters outside the BMP survive", u"v.exe \U0001F600.txt \"a \U00020000\"",
     {u"\U0001F600.txt", u"a \U00020000"}},
};

TEST(SplitCommandLine, FollowsTheCallRules) {
  int i = 0;
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.expected) << "case #" << i << ": " << c.what;
    ++i;
  }
}

struct EqualsCase {
  std::u16string_view a, b;
  bool equal;
};

const EqualsCase kEqualsCases[] = {
    {u"enc", u"enc", true},   {u"ENC", u"enc", true},    {u"Des", u"des", true},
    {u"rC4", u"RC4", true},   {u"enc", u"encx", false},  {u"rc5", u"rc4", false},
    {u"", u"", true},         {u"", u"a", false},
    // Only ASCII letters fold: a full-width Ｅ is not e, nor '[' (one past 'Z') a letter.
    {u"\uff25nc", u"enc", false}, {u"文件", u"文件", true}, {u"[", u"{", false},
};

TEST(EqualsAsciiNoCase, FoldsTheAsciiLettersOnly) {
  int i = 0;
  for (const EqualsCase& c : kEqualsCases) {
    EXPECT_EQ(EqualsAsciiNoCase(c.a, c.b), c.equal) << "case #" << i;
    EXPECT_EQ(EqualsAsciiNoCase(c.b, c.a), c.equal) << "case #" << i << " swapped";
    ++i;
  }
}

}  // namespace
}  // namespace vossbar
