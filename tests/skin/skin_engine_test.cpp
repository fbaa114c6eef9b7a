// The skin engine on a dialog of the test's own: that the controls really wear the skin's
// colours, and that they behave as on a thread without the skin.
#include "skin/skin.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#ifdef VOSSBAR_COMMON_CONTROLS_6
#include <shlwapi.h>
#endif

#include <string>
#include <thread>
#include <vector>

#include "resources/builtin_skin.h"
#include "tests/skin/pixels.h"

namespace vossbar {
namespace {

using skin::SkinPalette;
using testing::CopyPixels;

// Drains the queue three times with a 10 ms sleep after each round, so messages that handlers
// post, or that arrive a little late, are still dispatched. It waits for no particular condition
// and takes at least about 30 ms.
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

// The dialog holds a raw pointer to this in DWLP_USER, so the pointer has to be cleared before the
// state goes away while the window still exists.
struct TestWindowState {
  std::vector<std::pair<int, int>> notifications;  // (control id, code)
  bool destroyOnClick = false;
};

// Messages that arrive before WM_INITDIALOG find DWLP_USER still zero, hence the null check on the
// state. Control notifications carry the control's handle in `lp`; commands from menus and
// accelerators have 0 there and are not recorded. A click on the check box is stored as (102, 0),
// since BN_CLICKED is 0.
INT_PTR CALLBACK TestDialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    return TRUE;
  }
  auto* state = reinterpret_cast<TestWindowState*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (msg != WM_COMMAND || !state || !lp) return FALSE;
  state->notifications.emplace_back(LOWORD(wp), HIWORD(wp));
  // The window goes away while the button is still inside its own click handling, which is the
  // case ClickThatDestroysTheWindowIsSafe needs. The notification is stored first.
  if (state->destroyOnClick && HIWORD(wp) == BN_CLICKED) DestroyWindow(hwnd);
  return TRUE;
}

// A dialog template of no controls: the test adds them as windows of their own.
struct alignas(4) EmptyDialog {
  // CreateDialogIndirectParamW reads the three words directly behind the header: zeros mean no
  // menu, the standard dialog class and an empty title. The template has to start on a 4-byte
  // boundary.
  DLGTEMPLATE header;
  WORD menu, windowClass, title;
};

// The ids run on from 101, so kCheck is 102 and kProgress 108. ControlsBehaveAsWithoutTheSkin
// searches for the text "n102:0", so a new id placed before kCheck would break it.
enum ControlId { kPush = 101, kCheck, kRadio1, kRadio2, kGroup, kEdit, kLabel, kProgress };

// The progress bar's class comes from the common controls library and must be registered before a
// window of it is created. On failure TestWindow leaves `progress` null, and the progress bar test
// stops at its assertion.
bool RegisterProgressClass() {
  INITCOMMONCONTROLSEX init = {sizeof init, ICC_PROGRESS_CLASS};
  return InitCommonControlsEx(&init) != FALSE;
}

// A dialog with one control of each kind, as the system's dialogs are made, on a thread with
// (or without) the skin.
struct TestWindow {
  TestWindowState state;
  HWND window = nullptr;
  HWND push = nullptr, check = nullptr, radio1 = nullptr, radio2 = nullptr;
  HWND group = nullptr, edit = nullptr, label = nullptr, progress = nullptr;

  TestWindow() {
    EmptyDialog empty{};
    empty.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // WM_INITDIALOG is sent during this call, so the address of `state` is in place before any
    // control exists to notify.
    window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.header, nullptr,
                                        TestDialogProc, reinterpret_cast<LPARAM>(&state));
    SetWindowPos(window, nullptr, 40, 40, 420, 260, SWP_NOZORDER | SWP_NOACTIVATE);
    push = Child(L"Button", L"加密", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 100, 30, kPush);
    check = Child(L"Button", L"可视", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 50, 120, 20, kCheck);
    // WS_GROUP opens the radio group here and radio2 carries none, so the two belong together and
    // checking one unchecks the other.
    radio1 = Child(L"Button", L"加密A（DES）", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 80,
                   140, 20, kRadio1);
    radio2 = Child(L"Button", L"加密B（RC4）", BS_AUTORADIOBUTTON, 10, 105, 140, 20, kRadio2);
    group = Child(L"Button", L"加解密", BS_GROUPBOX, 200, 10, 200, 120, kGroup);
    // Child passes no extended style, so the edit box is created directly. WS_EX_CLIENTEDGE gives
    // it a frame outside the client area, which the frame test reads.
    edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                           140, 180, 24, window, reinterpret_cast<HMENU>(kEdit), nullptr, nullptr);
    label = Child(L"Static", L"请输入密码：", SS_LEFT, 200, 140, 150, 20, kLabel);
    if (RegisterProgressClass()) {
      progress = Child(PROGRESS_CLASSW, L"", PBS_SMOOTH, 10, 180, 200, 18, kProgress);
    }
    // Controls made by hand do not take a font from a dialog template. The stock font is not to be
    // deleted, and no redraw is asked for because the window is not shown yet. The progress bar is
    // left out, as it shows no text.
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
      // Once this is zero, TestDialogProc ignores whatever the surviving window still receives,
      // including what EnableWindow sends on the next line. After a click that destroyed the
      // window, IsWindow is false and nothing is done.
      SetWindowLongPtrW(window, DWLP_USER, 0);
      EnableWindow(window, FALSE);
    }
  }
  // The dialog keeps the address of this object's `state`. A copy would share the handles, and its
  // destructor would cut off and disable the original's window.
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
  // RDW_UPDATENOW paints before RedrawWindow returns, RDW_FRAME includes the non-client area, and
  // Pump lets posted follow-up work finish before the pixels are copied. Since it dispatches
  // messages, timers and handlers can run inside this constructor.
  explicit Snapshot(HWND hwnd, bool wholeWindow = false) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
    Pump();
    RECT r;
    if (wholeWindow) {
      GetWindowRect(hwnd, &r);
      // GetWindowRect answers in screen coordinates while a window DC starts at the window's own
      // corner. Moved to (0, 0), the right and bottom edges are the width and height, as they
      // already are for the client rectangle.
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
  // Rows lie one after another: on the 100 pixel wide push button, at(2, 15) is element 1502.
  // There is no bounds check, so x and y must lie inside the image.
  COLORREF at(int x, int y) const { return pixels_[y * width_ + x]; }
  // The right and bottom edges of `area` are excluded. Only exact matches count, so text pixels
  // blended with the background by font smoothing are not included.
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

// A COLORREF holds red in its lowest byte, so 0x000000FF becomes "#FF0000". Comparing these
// strings makes a failed expectation readable as a colour.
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
    // A fatal failure in SetUp keeps the test body from running, so the palette is dereferenced
    // only after a successful attach. The attach happens on the thread that then creates the
    // test's windows.
    ASSERT_TRUE(AttachBuiltinSkin());
    palette_ = *AttachedPalette();
  }
  SkinPalette palette_{};
};

// Runs `steps` on a thread of its own, which has no skin: the engine hooks the windows of the
// thread that attached it.
template <typename Steps>
void OnThreadWithoutSkin(Steps steps) {
  // The join means `steps` may capture the caller's locals by reference and that its results are
  // complete on return. Windows the thread created go away with it.
  std::thread(steps).join();
}

TEST(AttachBuiltinSkin, AttachesTheBuiltinPaletteAgainAndAgain) {
  SkinPalette builtin{};
  // The expected colours are parsed separately from the same skin bytes. The second round shows
  // that attaching on an already attached thread succeeds and gives the same palette values.
  ASSERT_TRUE(skin::ParseSkin(kBuiltinSkin, kBuiltinSkinSize, &builtin));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(AttachBuiltinSkin());
    ASSERT_NE(AttachedPalette(), nullptr);
    EXPECT_EQ(AttachedPalette()->window, builtin.window);
    EXPECT_EQ(AttachedPalette()->buttonNormal, builtin.buttonNormal);
  }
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
    // Each case gets a new window, so a pressed or disabled state does not carry over into the
    // next one.
    TestWindow w;
    c.set(w.push);
    Snapshot push(w.push);
    // Column 2 at half height lies inside the border and well left of the centred caption, so it
    // shows the bare face.
    const COLORREF pixel = push.at(2, push.height() / 2);
    EXPECT_EQ(Hex(pixel), Hex(palette_.*c.face)) << c.state;
    // If the skin's face had the system's colour, the comparison above would also pass on an
    // unskinned button.
    EXPECT_NE(pixel, GetSysColor(COLOR_BTNFACE)) << c.state;
    EXPECT_EQ(Hex(push.at(0, push.height() / 2)), Hex(palette_.buttonBorder)) << c.state;
  }
}

TEST_F(SkinEngine, FocusedButtonShowsTheFocusRectangle) {
  TestWindow w;
  // Windows may hide focus rectangles until the keyboard is used; clearing UISF_HIDEFOCUS makes
  // the rectangle show regardless of how the session was used before.
  SendMessageW(w.window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  SetFocus(w.check);
  Snapshot unfocused(w.push);
  SetFocus(w.push);
  Snapshot focused(w.push);
  // For the 100 pixel wide button this is a strip one pixel high with 94 pixels. Without focus all
  // 94 must have the face colour; with focus fewer than 70 may. A dotted line on every other pixel
  // would leave 47.
  const RECT ring = {3, 3, focused.width() - 3, 4};  // the top edge of the focus rectangle
  EXPECT_EQ(unfocused.Count(palette_.buttonNormal, ring), ring.right - ring.left);
  EXPECT_LT(focused.Count(palette_.buttonNormal, ring), (ring.right - ring.left) * 3 / 4);
  EXPECT_EQ(Hex(focused.at(2, focused.height() / 2)), Hex(palette_.buttonNormal));
}

TEST_F(SkinEngine, DefaultButtonHasTheStrongBorder) {
  TestWindow w;
  // The style is set directly, since the dialog has no default button of its own. The checks below
  // expect a border two pixels wide, in columns 0 and 1, with the face starting at column 2.
  SendMessageW(w.push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  Snapshot push(w.push);
  EXPECT_EQ(Hex(push.at(0, push.height() / 2)), Hex(palette_.buttonDefaultBorder));
  EXPECT_EQ(Hex(push.at(1, push.height() / 2)), Hex(palette_.buttonDefaultBorder));
  EXPECT_EQ(Hex(push.at(2, push.height() / 2)), Hex(palette_.buttonNormal));
}

TEST_F(SkinEngine, GroupBoxFrameAndInsideWearTheSkin) {
  TestWindow w;
  Snapshot group(w.group);
  // Left, right and bottom edges are sampled; the top edge is left out because the caption
  // interrupts it. No other control overlaps the group box, so its centre shows plain background.
  EXPECT_EQ(Hex(group.at(0, group.height() / 2)), Hex(palette_.groupFrame));
  EXPECT_EQ(Hex(group.at(group.width() - 1, group.height() / 2)), Hex(palette_.groupFrame));
  EXPECT_EQ(Hex(group.at(group.width() / 2, group.height() - 1)), Hex(palette_.groupFrame));
  EXPECT_EQ(Hex(group.at(group.width() / 2, group.height() / 2)), Hex(palette_.window));
  EXPECT_GT(group.Count(palette_.groupText), 0) << "caption not in the skin's colour";
}

TEST_F(SkinEngine, CheckAndRadioMarksFollowTheCheckState) {
  TestWindow w;
  for (HWND button : {w.check, w.radio1}) {
    // Covers the mark only: checkSize wide and as high as the control. Text to the right of it
    // cannot affect the counts.
    const RECT box = {0, 0, palette_.checkSize, 20};
    Snapshot before(button);
    EXPECT_EQ(before.Count(palette_.checkMark, box), 0);
    EXPECT_GT(before.Count(palette_.checkBorder, box), 0);
    EXPECT_GT(before.Count(palette_.checkBox, box), 0);
    SendMessageW(button, BM_CLICK, 0, 0);
    // Checked before the pixels, so a click that did not register is told apart from a mark that
    // was not drawn.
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
  // The border lies outside the client area, so this snapshot takes the whole window. The client
  // snapshot above can sample the centre because the edit box is empty.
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
  // The minimum is not zero, so a bar that divides the position by the maximum would fail: 35 must
  // give (35 - 10) / 100, a quarter. Position 200 lies beyond the range and must show as full.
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
    // Two pixels at each end are left out, which gives 196 of 200. At 25 percent 49 are filled:
    // columns 2 to 50 have the button colour and 51 to 197 the edit colour.
    const int inside = bar.width() - 4;
    const int filled = inside * c.filledUpTo / 100;
    for (int x = 2; x < bar.width() - 2; ++x) {
      const bool done = x - 2 < filled;
      if (bar.at(x, middle) != (done ? palette_.buttonNormal : palette_.edit)) {
        ADD_FAILURE() << "pixel " << x << " is " << Hex(bar.at(x, middle)) << ", want "
                      << Hex(done ? palette_.buttonNormal : palette_.edit);
        // One wrong pixel per position is enough; a shifted edge would otherwise report a long run
        // of failures.
        break;
      }
    }
  }
}

// A dialog's controls ask it for their colours, and the skin answers for it by the kind of
// control that asks.
TEST_F(SkinEngine, DialogAnswersColourRequestsWithTheSkinsColours) {
  TestWindow w;
  const struct {
    const char* what;
    UINT message;
    HWND* control;
    COLORREF text, background;
  } cases[] = {
      {"label", WM_CTLCOLORSTATIC, &w.label, palette_.windowText, palette_.window},
      {"check box", WM_CTLCOLORSTATIC, &w.check, palette_.windowText, palette_.window},
      {"group box", WM_CTLCOLORSTATIC, &w.group, palette_.groupText, palette_.window},
      {"edit box", WM_CTLCOLOREDIT, &w.edit, palette_.editText, palette_.edit},
      {"greyed edit box", WM_CTLCOLORSTATIC, &w.edit, palette_.editText, palette_.editDisabled},
  };
  for (const auto& c : cases) {
    // Plays the part of a control about to paint: the answer is the returned brush plus the text
    // and background colours set in the DC, which must be read before the DC is deleted. The brush
    // is not deleted here, as a control only borrows it.
    HDC dc = CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        w.window, c.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(*c.control)));
    const COLORREF text = GetTextColor(dc);
    const COLORREF background = GetBkColor(dc);
    DeleteDC(dc);
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof lb, &lb);
    EXPECT_EQ(Hex(text), Hex(c.text)) << c.what;
    EXPECT_EQ(Hex(background), Hex(c.background)) << c.what;
    EXPECT_EQ(Hex(lb.lbColor), Hex(c.background)) << c.what;
  }
}

// What the timer saw of the message box while it was up.
struct SeenBox {
  bool found = false;
  COLORREF background = CLR_INVALID;
  COLORREF button = CLR_INVALID;
};
// Global because a timer procedure receives no pointer of the caller's. The test resets it before
// use.
SeenBox seenBox;

// "#32770" is the system's class for dialogs, message boxes included. Returning FALSE ends the
// enumeration at the first visible one.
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
  // Without a visible dialog yet, the next tick tries again.
  if (!box || seenBox.found) return;
  // Set before the snapshots, because they pump messages: a further tick could otherwise enter
  // this function again while it is still reading pixels.
  seenBox.found = true;
  Snapshot dialog(box);
  seenBox.background = dialog.at(2, 2);
  if (HWND ok = GetDlgItem(box, IDOK)) {
    Snapshot button(ok);
    seenBox.button = button.at(2, button.height() / 2);
  }
  // Posted rather than sent, so this procedure returns before the box handles the command and
  // closes.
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
    // Cleared so that each line lists the notifications of its own step only.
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
  // The lParam describes an ordinary release: repeat count 1 in the low word, and the top two bits
  // saying that the key was down and is now going up. The button clicks on the release, not on the
  // press.
  SendMessageW(w.push, WM_KEYUP, VK_SPACE, 0xC0000001);
  record("space on push");
  SetFocus(w.check);
  SendMessageW(w.check, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(w.check, WM_KEYUP, VK_SPACE, 0xC0000001);
  record("space on check");
  // Sets the state directly; unlike a click, this sends no BN_CLICKED.
  SendMessageW(w.check, BM_SETCHECK, BST_UNCHECKED, 0);
  record("uncheck");
  HWND next = GetNextDlgTabItem(w.window, w.push, FALSE);
  // The id is logged, not the handle, because handles differ between the two windows being
  // compared.
  log.push_back("tab after push: " + std::to_string(GetDlgCtrlID(next)));
  return log;
}

TEST(SkinBehaviour, ControlsBehaveAsWithoutTheSkin) {
  std::vector<std::string> plain;
  OnThreadWithoutSkin([&] {
    TestWindow w;
    plain = Behaviour(w);
  });
  ASSERT_TRUE(AttachBuiltinSkin());
  std::vector<std::string> skinned;
  {
    TestWindow w;
    skinned = Behaviour(w);
  }
  EXPECT_EQ(skinned, plain);
  ASSERT_GE(plain.size(), 2u);
  // Two logs without any notifications would also be equal; this makes sure that the "click check"
  // line really recorded one.
  EXPECT_NE(plain[1].find("n102:0"), std::string::npos) << plain[1];  // BN_CLICKED arrived
}

TEST(SkinBehaviour, WindowsOfAThreadWithoutTheSkinKeepTheSystemsLook) {
  ASSERT_TRUE(AttachBuiltinSkin());
  const COLORREF skinFace = AttachedPalette()->buttonNormal;
  OnThreadWithoutSkin([&] {
    TestWindow w;
    Snapshot push(w.push);
    // Row 3 at mid-width lies above the caption, so the face is compared and not the text.
    EXPECT_NE(Hex(push.at(push.width() / 2, 3)), Hex(skinFace));
    Snapshot window(w.window);
    EXPECT_EQ(Hex(window.at(window.width() - 5, window.height() - 5)),
              Hex(GetSysColor(COLOR_BTNFACE)));
    SendMessageW(w.push, BM_CLICK, 0, 0);
    // Nothing clears the list after construction, so this also requires that building the window
    // recorded no notifications. On failure the assertion leaves only the lambda.
    ASSERT_EQ(w.state.notifications.size(), 1u);
    EXPECT_EQ(w.state.notifications[0], std::make_pair(static_cast<int>(kPush), BN_CLICKED));
  });
}

TEST_F(SkinEngine, ClickThatDestroysTheWindowIsSafe) {
  TestWindow w;
  w.state.destroyOnClick = true;
  // The call returns only after the dialog has destroyed itself and its children from within the
  // click. The destructor of `w` then finds no window and does nothing.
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
