// The skin engine on windows of the test's own: what AttachSkin returns, that the
// controls really wear the skin's colours, and that they behave as before.
#include "skin/skin.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#ifdef VOSSBAR_COMMON_CONTROLS_6
#include <shlwapi.h>
#endif

#include <string>
#include <vector>

#include "resources/builtin_skin.h"
#include "tests/skin/pixels.h"

namespace vossbar {
namespace {

using skin::SkinPalette;
using testing::CopyPixels;

std::string BuiltinSkin() {
  return std::string(reinterpret_cast<const char*>(kBuiltinSkin), kBuiltinSkinSize);
}

void Pump() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// What the test window's owner code does with its children's colour requests.
enum class OwnerColours { Silent, RedText, OwnBrush, UsualColours };

HBRUSH OwnBrush() {
  static HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
  return brush;
}

struct TestWindowState {
  OwnerColours colours = OwnerColours::Silent;
  std::vector<std::pair<int, int>> notifications;  // (control id, code)
  bool destroyOnClick = false;
};

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = reinterpret_cast<TestWindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_COMMAND:
      if (state && lp) {
        state->notifications.emplace_back(LOWORD(wp), HIWORD(wp));
        if (state->destroyOnClick && HIWORD(wp) == BN_CLICKED) DestroyWindow(hwnd);
      }
      return 0;
    case WM_CTLCOLOREDIT:
      if (state && state->colours == OwnerColours::UsualColours) {
        static HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(0, 0, 0));
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(white);
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (state && state->colours == OwnerColours::RedText) {
        // Red text on the window's usual face, as a warning label asks for it.
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 0, 0));
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
      }
      if (state && state->colours == OwnerColours::UsualColours) {
        // The system's own colours, restated with a brush of the owner's.
        static HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(face);
      }
      if (state && state->colours == OwnerColours::OwnBrush) {
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 0));
        return reinterpret_cast<LRESULT>(OwnBrush());
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

constexpr wchar_t kTestClass[] = L"VossbarSkinTestWindow";

void RegisterTestClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = TestWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kTestClass;
  ASSERT_TRUE(RegisterClassW(&wc));
  done = true;
}

enum ControlId { kPush = 101, kCheck, kRadio1, kRadio2, kGroup, kEdit, kLabel, kProgress };

bool RegisterProgressClass() {
  INITCOMMONCONTROLSEX init = {sizeof init, ICC_PROGRESS_CLASS};
  return InitCommonControlsEx(&init) != FALSE;
}

// A top-level window with one control of each kind, created while the skin is (or is
// not) attached.
struct TestWindow {
  TestWindowState state;
  HWND window = nullptr;
  HWND push = nullptr, check = nullptr, radio1 = nullptr, radio2 = nullptr;
  HWND group = nullptr, edit = nullptr, label = nullptr, progress = nullptr;

  explicit TestWindow(OwnerColours colours = OwnerColours::Silent) {
    state.colours = colours;
    RegisterTestClass();
    window = CreateWindowExW(0, kTestClass, L"skin test", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                             40, 40, 420, 260, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    push = Child(L"Button", L"加密", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 100, 30, kPush);
    check = Child(L"Button", L"可视", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 50, 120, 20, kCheck);
    radio1 = Child(L"Button", L"加密A（DES）", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 80,
                   140, 20, kRadio1);
    radio2 = Child(L"Button", L"加密B（RC4）", BS_AUTORADIOBUTTON, 10, 105, 140, 20, kRadio2);
    group = Child(L"Button", L"加解密", BS_GROUPBOX, 200, 10, 200, 120, kGroup);
    edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                           140, 180, 24, window, reinterpret_cast<HMENU>(kEdit), nullptr, nullptr);
    label = Child(L"Static", L"请输入密码：", SS_LEFT, 200, 140, 150, 20, kLabel);
    if (RegisterProgressClass()) {
      progress = Child(PROGRESS_CLASSW, L"", PBS_SMOOTH, 10, 180, 200, 18, kProgress);
    }
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND c : {push, check, radio1, radio2, group, edit, label}) {
      SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    Pump();
  }
  ~TestWindow() {
    // Left on screen, cut off from this object: under Wine without a window manager,
    // destroying a top-level window waits two seconds for it to be withdrawn.
    if (IsWindow(window)) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      EnableWindow(window, FALSE);
    }
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
             int id) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
};

// The control as it is on screen, read back through its own DC after painting.
class Snapshot {
 public:
  explicit Snapshot(HWND hwnd, bool wholeWindow = false) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
    Pump();
    RECT r;
    if (wholeWindow) {
      GetWindowRect(hwnd, &r);
      OffsetRect(&r, -r.left, -r.top);
    } else {
      GetClientRect(hwnd, &r);
    }
    width_ = r.right;
    height_ = r.bottom;
    HDC source = wholeWindow ? GetWindowDC(hwnd) : GetDC(hwnd);
    pixels_ = CopyPixels(source, 0, 0, width_, height_);
    ReleaseDC(hwnd, source);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF at(int x, int y) const { return pixels_[y * width_ + x]; }
  int Count(COLORREF colour, const RECT& area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += at(x, y) == colour;
    return n;
  }
  int Count(COLORREF colour) const { return Count(colour, {0, 0, width_, height_}); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<COLORREF> pixels_;
};

std::string Hex(COLORREF c) {
  char buffer[16];
  wsprintfA(buffer, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buffer;
}

#ifdef VOSSBAR_COMMON_CONTROLS_6
// Loads the common controls 6 before the first window, as a program with the manifest does.
const bool commonControlsLoaded = [] {
  INITCOMMONCONTROLSEX init = {sizeof init, ICC_STANDARD_CLASSES};
  return InitCommonControlsEx(&init) != FALSE;
}();

TEST(CommonControls6, AreInUse) {
  EXPECT_TRUE(commonControlsLoaded);
  HWND button = CreateWindowExW(0, L"Button", L"x", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                nullptr, nullptr);
  SIZE ideal = {};
  // Only the buttons of the common controls 6 know their ideal size.
  EXPECT_TRUE(SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  DestroyWindow(button);
}
#endif

class SkinEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    DetachSkin();
    ASSERT_EQ(AttachBuiltinSkin(), kSkinAttached);
    palette_ = *AttachedPalette();
  }
  void TearDown() override { DetachSkin(); }
  SkinPalette palette_{};
};

TEST(AttachSkinResult, TellsSuccessMissingDataAndUnusableSkins) {
  const std::string good = BuiltinSkin();
  std::string corrupt = good;
  corrupt[0] = 'X';
  const struct {
    const char* what;
    const void* data;
    std::size_t length;
    int hue, saturation, value;
    int result;
  } cases[] = {
      {"built-in skin, own colours", good.data(), good.size(), 0, 0, 0, kSkinAttached},
      {"colour values at their limits", good.data(), good.size(), -180, 100, -100, kSkinAttached},
      {"colour values at the other limits", good.data(), good.size(), 180, -100, 100, kSkinAttached},
      {"no data", nullptr, good.size(), 0, 0, 0, kSkinNoData},
      {"empty data", good.data(), 0, 0, 0, 0, kSkinNoData},
      {"corrupt skin", corrupt.data(), corrupt.size(), 0, 0, 0, kSkinUnusable},
      {"cut skin", good.data(), good.size() - 40, 0, 0, 0, kSkinUnusable},
      {"hue 181", good.data(), good.size(), 181, 0, 0, kSkinUnusable},
      {"hue -181", good.data(), good.size(), -181, 0, 0, kSkinUnusable},
      {"saturation 101", good.data(), good.size(), 0, 101, 0, kSkinUnusable},
      {"saturation -101", good.data(), good.size(), 0, -101, 0, kSkinUnusable},
      {"value 101", good.data(), good.size(), 0, 0, 101, kSkinUnusable},
      {"value -101", good.data(), good.size(), 0, 0, -101, kSkinUnusable},
  };
  for (const auto& c : cases) {
    DetachSkin();
    EXPECT_EQ(AttachSkin(c.data, c.length, nullptr, c.hue, c.saturation, c.value), c.result)
        << c.what;
    EXPECT_EQ(AttachedPalette() != nullptr, c.result == kSkinAttached) << c.what;
  }
  DetachSkin();
}

TEST(AttachSkinResult, FailedAttachKeepsTheSkinInForce) {
  DetachSkin();
  ASSERT_EQ(AttachBuiltinSkin(), kSkinAttached);
  const COLORREF window = AttachedPalette()->window;
  const std::string good = BuiltinSkin();
  EXPECT_EQ(AttachSkin(good.data(), good.size(), nullptr, 0, 0, -101), kSkinUnusable);
  ASSERT_NE(AttachedPalette(), nullptr);
  EXPECT_EQ(AttachedPalette()->window, window);
  DetachSkin();
}

TEST(AttachSkinResult, ColourShiftReachesTheControls) {
  DetachSkin();
  const std::string good = BuiltinSkin();
  ASSERT_EQ(AttachSkin(good.data(), good.size(), nullptr, 180, 0, 0), kSkinAttached);
  const COLORREF face = AttachedPalette()->buttonNormal;
  EXPECT_EQ(face, skin::ShiftColour(RGB(0x3C, 0x6C, 0x9C), 180, 0, 0));
  {
    TestWindow w;
    Snapshot push(w.push);
    EXPECT_EQ(Hex(push.at(2, push.height() / 2)), Hex(face));
  }
  DetachSkin();
}

TEST_F(SkinEngine, PushButtonFaceFollowsItsState) {
  const struct {
    const char* state;
    void (*set)(HWND);
    COLORREF SkinPalette::*face;
  } cases[] = {
      {"normal", [](HWND) {}, &SkinPalette::buttonNormal},
      {"hot", [](HWND b) { SendMessageW(b, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); },
       &SkinPalette::buttonHot},
      {"pressed", [](HWND b) { SendMessageW(b, BM_SETSTATE, TRUE, 0); },
       &SkinPalette::buttonPressed},
      {"disabled", [](HWND b) { EnableWindow(b, FALSE); }, &SkinPalette::buttonDisabled},
  };
  for (const auto& c : cases) {
    TestWindow w;
    c.set(w.push);
    Snapshot push(w.push);
    const COLORREF pixel = push.at(2, push.height() / 2);
    EXPECT_EQ(Hex(pixel), Hex(palette_.*c.face)) << c.state;
    EXPECT_NE(pixel, GetSysColor(COLOR_BTNFACE)) << c.state;
    EXPECT_EQ(Hex(push.at(0, push.height() / 2)), Hex(palette_.buttonBorder)) << c.state;
  }
}

TEST_F(SkinEngine, FocusedButtonShowsTheFocusRectangle) {
  TestWindow w;
  SendMessageW(w.window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  SetFocus(w.check);
  Snapshot unfocused(w.push);
  SetFocus(w.push);
  Snapshot focused(w.push);
  const RECT ring = {3, 3, focused.width() - 3, 4};  // the top edge of the focus rectangle
  EXPECT_EQ(unfocused.Count(palette_.buttonNormal, ring), ring.right - ring.left);
  EXPECT_LT(focused.Count(palette_.buttonNormal, ring), (ring.right - ring.left) * 3 / 4);
  EXPECT_EQ(Hex(focused.at(2, focused.height() / 2)), Hex(palette_.buttonNormal));
}

TEST_F(SkinEngine, DefaultButtonHasTheStrongBorder) {
  TestWindow w;
  SendMessageW(w.push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  Snapshot push(w.push);
  EXPECT_EQ(Hex(push.at(0, push.height() / 2)), Hex(palette_.buttonDefaultBorder));
  EXPECT_EQ(Hex(push.at(1, push.height() / 2)), Hex(palette_.buttonDefaultBorder));
  EXPECT_EQ(Hex(push.at(2, push.height() / 2)), Hex(palette_.buttonNormal));
}

TEST_F(SkinEngine, GroupBoxFrameAndInsideWearTheSkin) {
  TestWindow w;
  Snapshot group(w.group);
  EXPECT_EQ(Hex(group.at(0, group.height() / 2)), Hex(palette_.groupFrame));
  EXPECT_EQ(Hex(group.at(group.width() - 1, group.height() / 2)), Hex(palette_.groupFrame));
  EXPECT_EQ(Hex(group.at(group.width() / 2, group.height() - 1)), Hex(palette_.groupFrame));
  EXPECT_EQ(Hex(group.at(group.width() / 2, group.height() / 2)), Hex(palette_.window));
  EXPECT_GT(group.Count(palette_.groupText), 0) << "caption not in the skin's colour";
}

TEST_F(SkinEngine, CheckAndRadioMarksFollowTheCheckState) {
  TestWindow w;
  for (HWND button : {w.check, w.radio1}) {
    const RECT box = {0, 0, palette_.checkSize, 20};
    Snapshot before(button);
    EXPECT_EQ(before.Count(palette_.checkMark, box), 0);
    EXPECT_GT(before.Count(palette_.checkBorder, box), 0);
    EXPECT_GT(before.Count(palette_.checkBox, box), 0);
    SendMessageW(button, BM_CLICK, 0, 0);
    ASSERT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_CHECKED);
    Snapshot after(button);
    EXPECT_GT(after.Count(palette_.checkMark, box), 3);
    EXPECT_GT(after.Count(palette_.windowText), 0) << "text not in the skin's colour";
    EXPECT_EQ(Hex(after.at(after.width() - 1, 0)), Hex(palette_.window));
  }
}

TEST_F(SkinEngine, EditBoxGetsTheSkinsBackgroundAndFrame) {
  TestWindow w;
  Snapshot client(w.edit);
  EXPECT_EQ(Hex(client.at(client.width() / 2, client.height() / 2)), Hex(palette_.edit));
  Snapshot frame(w.edit, true);
  EXPECT_EQ(Hex(frame.at(0, frame.height() / 2)), Hex(palette_.editBorder));
  EXPECT_EQ(Hex(frame.at(frame.width() / 2, 0)), Hex(palette_.editBorder));
}

TEST_F(SkinEngine, WindowBackgroundWearsTheSkin) {
  TestWindow w;
  Snapshot window(w.window);
  EXPECT_EQ(Hex(window.at(window.width() - 5, window.height() - 5)), Hex(palette_.window));
  Snapshot label(w.label);  // a label paints itself, on the skin's colours
  EXPECT_EQ(Hex(label.at(label.width() - 1, label.height() - 1)), Hex(palette_.window));
}

TEST_F(SkinEngine, ProgressBarShowsItsShareInTheSkinsColoursWithinItsBorder) {
  TestWindow w;
  ASSERT_NE(w.progress, nullptr);
  SendMessageW(w.progress, PBM_SETRANGE32, 10, 110);
  const struct {
    int position;
    int filledUpTo;  // of the inside's width, in percent
  } cases[] = {{10, 0}, {35, 25}, {60, 50}, {110, 100}, {200, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    SendMessageW(w.progress, PBM_SETPOS, c.position, 0);
    Snapshot bar(w.progress);
    const int middle = bar.height() / 2;
    EXPECT_EQ(bar.width(), 200) << "the system's edge is gone: the skin's border is inside";
    EXPECT_EQ(Hex(bar.at(0, middle)), Hex(palette_.editBorder));
    EXPECT_EQ(Hex(bar.at(bar.width() - 1, middle)), Hex(palette_.editBorder));
    EXPECT_EQ(Hex(bar.at(bar.width() / 2, 0)), Hex(palette_.editBorder));
    const int inside = bar.width() - 4;
    const int filled = inside * c.filledUpTo / 100;
    for (int x = 2; x < bar.width() - 2; ++x) {
      const bool done = x - 2 < filled;
      if (bar.at(x, middle) != (done ? palette_.buttonNormal : palette_.edit)) {
        ADD_FAILURE() << "pixel " << x << " is " << Hex(bar.at(x, middle)) << ", want "
                      << Hex(done ? palette_.buttonNormal : palette_.edit);
        break;
      }
    }
  }
}

// Each colour of an answer is the owner's where the owner chose it, the skin's where the owner
// left it to the system.
TEST_F(SkinEngine, OwnersColourAnswersSurvive) {
  const COLORREF skinText = palette_.windowText, skinWindow = palette_.window;
  const COLORREF skinEdit = palette_.edit;
  const struct {
    const char* what;
    OwnerColours owner;
    COLORREF text;        // of the label
    COLORREF background;  // of the label's brush
    COLORREF edit;        // inside the edit box
    bool redCheckBox;
  } cases[] = {
      {"silent", OwnerColours::Silent, skinText, skinWindow, skinEdit, false},
      {"red text", OwnerColours::RedText, RGB(255, 0, 0), skinWindow, skinEdit, true},
      {"own brush", OwnerColours::OwnBrush, RGB(255, 255, 0), RGB(0, 128, 0), skinEdit, false},
      // Brushes of the owner's own are its choice even in the system's colours; black text
      // is what the system answers, so it is the skin's.
      {"usual colours", OwnerColours::UsualColours, skinText, GetSysColor(COLOR_3DFACE),
       GetSysColor(COLOR_WINDOW), false},
  };
  for (const auto& c : cases) {
    TestWindow w(c.owner);
    HDC dc = CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        w.window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w.label)));
    const COLORREF text = GetTextColor(dc);
    const COLORREF background = GetBkColor(dc);
    DeleteDC(dc);
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof lb, &lb);
    EXPECT_EQ(Hex(text), Hex(c.text)) << c.what;
    EXPECT_EQ(Hex(lb.lbColor), Hex(c.background)) << c.what;
    // The skin sets its background into the DC; an owner's own brush comes with the owner's.
    if (c.background == skinWindow) {
      EXPECT_EQ(Hex(background), Hex(skinWindow)) << c.what;
    }
    if (c.owner == OwnerColours::OwnBrush) {
      EXPECT_EQ(brush, OwnBrush());
    }
    Snapshot edit(w.edit);
    EXPECT_EQ(Hex(edit.at(edit.width() / 2, edit.height() / 2)),
              Hex(c.edit)) << c.what;
    // A check box asks its parent for its text colour, as the system's do.
    Snapshot check(w.check);
    EXPECT_EQ(check.Count(RGB(255, 0, 0)) > 0, c.redCheckBox) << c.what;
  }
}

// What the timer saw of the message box while it was up.
struct SeenBox {
  bool found = false;
  COLORREF background = CLR_INVALID;
  COLORREF button = CLR_INVALID;
};
SeenBox seenBox;

BOOL CALLBACK FindVisibleDialog(HWND hwnd, LPARAM out) {
  wchar_t cls[16];
  GetClassNameW(hwnd, cls, 16);
  if (lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK LookAtMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindVisibleDialog, reinterpret_cast<LPARAM>(&box));
  if (!box || seenBox.found) return;
  seenBox.found = true;
  Snapshot dialog(box);
  seenBox.background = dialog.at(2, 2);
  if (HWND ok = GetDlgItem(box, IDOK)) {
    Snapshot button(ok);
    seenBox.button = button.at(2, button.height() / 2);
  }
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(SkinEngine, MessageBoxesWearTheSkin) {
  seenBox = {};
  // The box is modal: a timer of this thread looks at it from inside its loop and closes it.
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, LookAtMessageBox);
  MessageBoxW(nullptr, L"请务必记住密码，密码丢失后无法解密！", L"信息：", MB_OK);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(seenBox.found);
  EXPECT_EQ(Hex(seenBox.background), Hex(palette_.window));
  EXPECT_EQ(Hex(seenBox.button), Hex(palette_.buttonNormal));
}

// The same steps on a skinned and an unskinned window give the same states and
// notifications: the skin changes the look only.
std::vector<std::string> Behaviour(TestWindow& w) {
  std::vector<std::string> log;
  auto record = [&](const char* step) {
    std::string line = step;
    for (HWND b : {w.check, w.radio1, w.radio2}) {
      line += " " + std::to_string(SendMessageW(b, BM_GETCHECK, 0, 0));
    }
    for (HWND c : {w.push, w.check, w.radio1, w.group, w.edit}) {
      line += " " + std::to_string(SendMessageW(c, WM_GETDLGCODE, 0, 0));
    }
    for (const auto& [id, code] : w.state.notifications) {
      line += " n" + std::to_string(id) + ":" + std::to_string(code);
    }
    w.state.notifications.clear();
    log.push_back(line);
  };
  record("start");
  SendMessageW(w.check, BM_CLICK, 0, 0);
  record("click check");
  SendMessageW(w.radio2, BM_CLICK, 0, 0);
  record("click radio2");
  SendMessageW(w.radio1, BM_CLICK, 0, 0);
  record("click radio1");
  SetFocus(w.push);
  SendMessageW(w.push, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(w.push, WM_KEYUP, VK_SPACE, 0xC0000001);
  record("space on push");
  SetFocus(w.check);
  SendMessageW(w.check, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(w.check, WM_KEYUP, VK_SPACE, 0xC0000001);
  record("space on check");
  SendMessageW(w.check, BM_SETCHECK, BST_UNCHECKED, 0);
  record("uncheck");
  HWND next = GetNextDlgTabItem(w.window, w.push, FALSE);
  log.push_back("tab after push: " + std::to_string(GetDlgCtrlID(next)));
  return log;
}

TEST(SkinBehaviour, ControlsBehaveAsWithoutTheSkin) {
  DetachSkin();
  std::vector<std::string> plain;
  {
    TestWindow w;
    plain = Behaviour(w);
  }
  ASSERT_EQ(AttachBuiltinSkin(), kSkinAttached);
  std::vector<std::string> skinned;
  {
    TestWindow w;
    skinned = Behaviour(w);
  }
  DetachSkin();
  EXPECT_EQ(skinned, plain);
  ASSERT_GE(plain.size(), 2u);
  EXPECT_NE(plain[1].find("n102:0"), std::string::npos) << plain[1];  // BN_CLICKED arrived
}

TEST(SkinBehaviour, AfterAFailedAttachWindowsKeepTheSystemLookAndWork) {
  DetachSkin();
  std::string corrupt = BuiltinSkin();
  corrupt.replace(corrupt.find("#3C6C9C"), 7, "#3C6C9");
  ASSERT_EQ(AttachSkin(corrupt.data(), corrupt.size(), nullptr, 0, 0, 0), kSkinUnusable);
  TestWindow w;
  Snapshot push(w.push);
  const COLORREF face = push.at(push.width() / 2, 3);
  EXPECT_NE(Hex(face), Hex(RGB(0x3C, 0x6C, 0x9C)));  // the skin's button face
  // The same pixels as a button of a window that never saw a skin.
  DetachSkin();
  TestWindow plain;
  Snapshot plainPush(plain.push);
  for (const POINT& p : {POINT{push.width() / 2, 3}, POINT{2, push.height() / 2},
                         POINT{0, push.height() / 2}, POINT{push.width() / 2, push.height() - 1}}) {
    EXPECT_EQ(Hex(push.at(p.x, p.y)), Hex(plainPush.at(p.x, p.y))) << p.x << "," << p.y;
  }
  SendMessageW(w.push, BM_CLICK, 0, 0);
  ASSERT_EQ(w.state.notifications.size(), 1u);
  EXPECT_EQ(w.state.notifications[0], std::make_pair(static_cast<int>(kPush), BN_CLICKED));
}

TEST_F(SkinEngine, ClickThatDestroysTheWindowIsSafe) {
  TestWindow w;
  w.state.destroyOnClick = true;
  SendMessageW(w.push, BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(w.window));
  EXPECT_FALSE(IsWindow(w.push));
  // Later windows still get the skin.
  TestWindow again;
  Snapshot push(again.push);
  EXPECT_EQ(Hex(push.at(2, push.height() / 2)), Hex(palette_.buttonNormal));
}

}  // namespace
}  // namespace vossbar
