// The late-bound system DLLs, seen from outside: one that will not load is told in a box and
// the program exits with 1, and a command-line job never needs those only the window uses.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "resources/texts.h"
#include "tests/startup/wine_app_settings.h"
#include "tests/support/app_driver.h"
#include "tests/support/program_run.h"

namespace vossbar::testing {
namespace {

struct UnloadableDllCase {
  const char* name;
  bool commandLine;            // an encryption from the command line, or the window
  std::vector<std::wstring> disabled;  // the DLLs that do not load
  std::vector<std::wstring> messages;  // what the program shows; the output's path follows a
                                       // success text
  DWORD exitCode;
};

class UnloadableDll : public ::testing::TestWithParam<UnloadableDllCase> {
 protected:
  TempFolder folder_{L"vossbar-dlls"};
};

TEST_P(UnloadableDll, IsToldOrNotNeeded) {
  const UnloadableDllCase& c = GetParam();
  const std::wstring input = folder_ / L"原文.txt";
  const std::wstring output = folder_ / L"输出.vsb";
  ASSERT_TRUE(WriteFileBytes(input, "late"));
  DllLoadOrders orders;
  for (const std::wstring& dll : c.disabled) orders.emplace_back(dll, L"");
  const WineAppSettings settings(L"vossbar.exe", L"", orders);
  ASSERT_TRUE(settings.set());
  RunOptions options;
  options.password = L"password";
  const std::wstring args =
      c.commandLine ? L"enc " + Quoted(input) + L" " + Quoted(output) + L" des" : L"";
  const ProgramRun run = RunProgram(args, options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, c.exitCode);
  std::vector<std::wstring> expected = c.messages;
  if (c.exitCode == 0) expected.back() += output;
  EXPECT_EQ(run.messages, expected);
  EXPECT_EQ(FileExists(output), c.exitCode == 0);
}

const std::wstring kUnusable = std::wstring(texts::kSystemDllUnusable) + L"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, UnloadableDll,
    ::testing::Values(
        UnloadableDllCase{"WindowWithoutTheFileDialogs", false, {L"comdlg32"},
                          {kUnusable + L"comdlg32.dll"}, 1},
        UnloadableDllCase{"CommandLineWithoutTheWindowsDlls", true, {L"comdlg32", L"shell32"},
                          {texts::kEncryptSucceeded}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vossbar::testing
