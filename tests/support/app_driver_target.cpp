// A throw-away window for the driver's own test: an edit box and three buttons. "按钮" shows
// the edit's text and the variable DRIVER_GREETING in a message box, and the program then
// ends with the exit code 7; "计数" starts a thread that counts on and on in the caption,
// "框内计数" one that counts the same way in the edit box.
#include <windows.h>

#include <string>

namespace {

constexpr int kEditId = 100;
constexpr int kButtonId = 101;
constexpr int kCountId = 102;
constexpr int kCountInEditId = 103;

DWORD WINAPI Count(void* window) {
  for (unsigned long count = 1;; ++count) {
    SetWindowTextW(static_cast<HWND>(window), std::to_wstring(count).c_str());
    Sleep(1);
  }
}

void OnButton(HWND window) {
  wchar_t text[256] = {};
  GetDlgItemTextW(window, kEditId, text, 256);
  wchar_t greeting[256] = {};
  GetEnvironmentVariableW(L"DRIVER_GREETING", greeting, 256);
  const std::wstring content = std::wstring(greeting) + L"|" + text;
  MessageBoxW(window, content.c_str(), L"驱动", MB_OK);
  PostQuitMessage(7);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId) OnButton(window);
      if (LOWORD(wParam) == kCountId) CloseHandle(CreateThread(nullptr, 0, Count, window, 0, nullptr));
      if (LOWORD(wParam) == kCountInEditId) {
        CloseHandle(CreateThread(nullptr, 0, Count, GetDlgItem(window, kEditId), 0, nullptr));
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"DriverTarget";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"DriverTarget", L"驱动目标", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                              nullptr, nullptr, instance, nullptr);
  CreateWindowW(L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, window,
                reinterpret_cast<HMENU>(kEditId), instance, nullptr);
  CreateWindowW(L"BUTTON", L"按钮", WS_CHILD | WS_VISIBLE, 10, 50, 80, 24, window,
                reinterpret_cast<HMENU>(kButtonId), instance, nullptr);
  CreateWindowW(L"BUTTON", L"计数", WS_CHILD | WS_VISIBLE, 100, 50, 80, 24, window,
                reinterpret_cast<HMENU>(kCountId), instance, nullptr);
  CreateWindowW(L"BUTTON", L"框内计数", WS_CHILD | WS_VISIBLE, 190, 50, 80, 24, window,
                reinterpret_cast<HMENU>(kCountInEditId), instance, nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return static_cast<int>(msg.wParam);
}
