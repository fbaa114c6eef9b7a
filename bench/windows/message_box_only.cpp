// For bench/jobs.sh: the least a Windows program that ends in a message box costs under Wine
// (its start, one box with the job's title and success text, its exit), beside which the
// fixed cost of a vossbar job is measured. No skin, no fonts, no threads, no window of its
// own.
#include <windows.h>

#include "resources/texts.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MessageBoxW(nullptr, vossbar::texts::kEncryptSucceeded, vossbar::texts::kMessageTitle, MB_OK);
  return 0;
}
