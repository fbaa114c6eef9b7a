// Windows as data: a window is described by one table of units, and one builder makes the
// window and its units from it. The same object then gives the window the behaviour that every
// unit window shares: colours of its units, the focus when it is activated, its fixed size.
// The keyboard is the system's dialog manager's (IsDialogMessageW in the message loop).
//
// Units whose parent is a group box are created as children of the window, at the group box's
// position plus their own offset, and stacked in front of the group box. That is the layout of
// every dialog the system builds: the members' notifications, focus and painting go to the
// window's own handlers with no forwarding, and the group box stays an ordinary group box.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win32/handles.h"

namespace vossbar {

enum class UnitKind { GroupBox, Label, EditBox, Button, CheckBox, RadioBox, ProgressBar };

// Initial state of a unit, or-ed together.
enum UnitState : unsigned {
  kPlain = 0,
  kDisabled = 1u << 0,   // greyed, takes no input and no focus
  kSelected = 1u << 1,   // check box ticked, radio box selected
  kPassword = 1u << 2,   // edit box: every character shown as "*"
  kMultiLine = 1u << 3,  // edit box: several lines, wrapped at its width, no scroll bars
  kWordWrap = 1u << 4,   // label: breaks at word boundaries and line breaks, starts at the top
  kJobInput = 1u << 5,   // starts or changes a job: takes no input while one runs
  kReadOnly = 1u << 6,   // edit box: greyed and not typeable, but focused, scrolled and copied
};

// A unit's own font. Height is the character height in pixels.
struct UnitFont {
  int height;
  int weight;
  bool italic;
  const wchar_t* face;  // nullptr: the system chooses
};

inline constexpr COLORREF kDefaultColour = CLR_INVALID;
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);

enum LabelBorder : int {
  kNoBorder,
  kSunkenInRaised,  // a sunken client edge inside a raised dialog-modal frame
};

// The parent of a unit that lies directly on the window.
inline constexpr int kWindowParent = 0;

// One row of a unit table. L, T, W, H are relative to the parent: the window's client area,
// or the group box whose id is `parent`. The table's order is the creation order and so the
// tab order; a unit lies in front of the earlier units of the same parent that it overlaps.
struct UnitSpec {
  int id;                 // control id; unique in its window, never kWindowParent
  UnitKind kind;
  int parent;             // kWindowParent, or a group box's id
  int left, top, width, height;
  const wchar_t* caption;
  unsigned state;
  bool tabStop;
  const UnitFont* font;   // nullptr: the window's font (the default GUI font)
  // kDefaultColour: none of its own. The look in force gives it: the attached skin's
  // palette, or the system's colours.
  COLORREF textColour;
  COLORREF backColour;
  LabelBorder border;     // labels only
};

inline constexpr bool kTab = true;
inline constexpr bool kNoTab = false;

// Positions, sizes and font heights of the tables are pixels at 96 DPI; the builder scales
// them by the system DPI (win32/dpi.h). The default GUI font is the system's, already made
// for its DPI.
struct WindowSpec {
  const wchar_t* className;
  const wchar_t* caption;
  int width, height;  // outer size, fixed
  DWORD style;
  DWORD exStyle;
  const wchar_t* iconName;  // resource name; a missing icon leaves the window without one
};

class BuiltWindow {
 public:
  BuiltWindow(const WindowSpec& window, std::span<const UnitSpec> units);
  BuiltWindow(const BuiltWindow&) = delete;
  BuiltWindow& operator=(const BuiltWindow&) = delete;

  // Creates the window hidden and centred on the screen with its fixed outer size.
  // `instanceData` arrives in WM_NCCREATE (see AttachInstance). nullptr on failure.
  HWND Create(HINSTANCE instance, HWND owner, WNDPROC procedure, void* instanceData);
  // From the window's WM_CREATE: creates the units in table order, stacks them and shows
  // them. False when a unit could not be made.
  bool BuildUnits(HWND window);
  // Shows the window and gives it the keyboard.
  void Show() const;

  HWND hwnd() const { return window_; }
  // The unit of the control id `id`; nullptr for an unknown id.
  HWND Unit(int id) const;
  std::wstring Text(int id) const;
  void SetText(int id, const std::wstring& text) const;
  bool IsSelected(int id) const;
  void SetSelected(int id, bool selected) const;
  // Gives the keyboard to the unit `id`, its text selected so that typing replaces it, and
  // keeps it there when the window is activated again (after the box that asked for it).
  void FocusUnit(int id);

  // The part of the window procedure every unit window shares: colours, focus, Esc (the
  // dialog manager's IDCANCEL, turned into WM_CLOSE so that the window decides what closing
  // means), fixed size, forgetting the units. A value when the procedure returns it; nothing
  // when the message goes on to DefWindowProc.
  std::optional<LRESULT> OnSharedMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // While a job runs the kJobInput units take no input; afterwards they are as the table
  // says, and a unit that had the keyboard has it back.
  void LockJobUnits(bool locked);

 private:
  const UnitSpec* SpecOf(HWND control) const;
  // Where the unit lies in the window's client area, at the system DPI.
  RECT Placement(const UnitSpec& unit) const;
  SIZE OuterSize() const;  // the fixed outer size at the system DPI
  HWND CreateUnit(const UnitSpec& unit, size_t row, HINSTANCE instance);
  void StackUnits() const;
  HBRUSH OnCtlColor(UINT message, HDC dc, HWND control);
  void OnEraseBackground(HDC dc);
  void OnActivate(UINT state);
  void OnWindowPosChanged() const;
  void OnNcDestroy();
  HBRUSH Brush(COLORREF colour);
  HFONT FontFor(const UnitSpec& spec);

  const WindowSpec& spec_;
  std::span<const UnitSpec> units_;
  HWND window_ = nullptr;
  std::vector<HWND> handles_;  // one per table row
  std::vector<GdiObject<HFONT>> fonts_;
  std::map<COLORREF, GdiObject<HBRUSH>> brushes_;
  HWND savedFocus_ = nullptr;
  HWND focusBeforeLock_ = nullptr;
};

// The window procedure's side of the instance data: WM_NCCREATE stores the pointer handed to
// BuiltWindow::Create on the window, InstanceOf reads it back, and the window forgets it
// when it is gone (BuiltWindow's WM_NCDESTROY).
void AttachInstance(HWND window, LPARAM createStruct);
template <typename T>
T* InstanceOf(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// What every unit window is made of: its BuiltWindow and the one window procedure of them
// all, which builds the units before the window's own WM_CREATE, gives each message to the
// window's OnMessage first, and what the window leaves to the shared handling, then to
// DefWindowProc.
class UnitWindow {
 protected:
  UnitWindow(const WindowSpec& spec, std::span<const UnitSpec> units) : window_(spec, units) {}
  ~UnitWindow() = default;

  // Creates the window hidden (BuiltWindow::Create), its messages going to this object.
  HWND CreateHidden(HINSTANCE instance, HWND owner);

  BuiltWindow window_;

 private:
  // The window's own cases: a value for a message it has handled, nothing for the rest.
  virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// Runs the thread's message loop until WM_QUIT; returns its code.
int RunMessageLoop();
// One message of such a loop: the dialog manager's keys for the top-level window it is meant
// for, else the usual translation and dispatch. For loops of their own that must behave as
// the main one does.
void TranslateAndDispatch(const MSG& msg);

}  // namespace vossbar
