#include "ui/password_prompt.h"

#include <cstdint>
#include <vector>

#include "resources/texts.h"
#include "win32/secure_wipe.h"
#include "win32/window_text.h"

namespace vossbar {
namespace {

// Not 0xFFFF, the id of a message box's text: this dialog is no message box.
constexpr WORD kLabelId = 101;
constexpr WORD kPasswordEditId = 100;

// Builds a dialog template in memory (the layout DialogBoxIndirectParamW reads): a
// header, then one item per control, each starting on a 4-byte boundary.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short cx, short cy, const wchar_t* title, WORD fontSize,
                 const wchar_t* font) {
    Put32(style | DS_SETFONT);
    Put32(0);
    countAt_ = words_.size();
    Put16(0);  // number of items, counted as they are added
    Put16(0), Put16(0), Put16(static_cast<WORD>(cx)), Put16(static_cast<WORD>(cy));
    Put16(0);  // no menu
    Put16(0);  // the standard dialog class
    PutText(title);
    Put16(fontSize);
    PutText(font);
  }

  // `kind` is the atom of a system class: 0x80 button, 0x81 edit, 0x82 static.
  void Add(WORD kind, WORD id, DWORD style, short x, short y, short cx, short cy,
           const wchar_t* text) {
    if (words_.size() % 2) Put16(0);
    Put32(style | WS_CHILD | WS_VISIBLE);
    Put32(0);
    Put16(static_cast<WORD>(x)), Put16(static_cast<WORD>(y));
    Put16(static_cast<WORD>(cx)), Put16(static_cast<WORD>(cy));
    Put16(id);
    Put16(0xFFFF), Put16(kind);
    PutText(text);
    Put16(0);  // no creation data
    ++words_[countAt_];
  }

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Put16(WORD w) { words_.push_back(w); }
  void Put32(DWORD d) { Put16(LOWORD(d)), Put16(HIWORD(d)); }
  void PutText(const wchar_t* text) {
    for (; *text; ++text) Put16(static_cast<WORD>(*text));
    Put16(0);
  }

  std::vector<WORD> words_;  // WORD storage keeps the start of the template 2-byte aligned
  std::size_t countAt_ = 0;
};

// Replaces the edit box's text by as many blanks before it goes, so the typed password
// does not linger in the control's buffer.
void OverwriteEdit(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kPasswordEditId);
  const int length = GetWindowTextLengthW(edit);
  if (length > 0) SetWindowTextW(edit, std::wstring(length, L' ').c_str());
  SetWindowTextW(edit, L"");
}

INT_PTR CALLBACK PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // As long a password as the window and the environment take: an edit box's default
      // limit would cut a long pasted one, and the file would not decrypt.
      SendDlgItemMessageW(dialog, kPasswordEditId, EM_SETLIMITTEXT, 0, 0);
      return TRUE;  // focus goes to the edit box, the first tab stop
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* password = reinterpret_cast<std::wstring*>(GetWindowLongPtrW(dialog, DWLP_USER));
        ReadWindowText(GetDlgItem(dialog, kPasswordEditId), *password);
        OverwriteEdit(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        OverwriteEdit(dialog);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool PromptForPassword(const std::wstring& title, std::wstring& password, HWND owner,
                       const wchar_t* label) {
  SecureWipe(password);
  DialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                            DS_SETFOREGROUND,
                        200, 62, title.c_str(), 9, L"MS Shell Dlg");
  dialog.Add(0x82, kLabelId, SS_LEFT, 7, 7, 186, 10, label);
  dialog.Add(0x81, kPasswordEditId, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 19,
             186, 14, L"");
  dialog.Add(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 41, 50, 14, texts::kOk);
  dialog.Add(0x80, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 143, 41, 50, 14, texts::kCancel);
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                                 PromptProc, reinterpret_cast<LPARAM>(&password));
  if (result == IDOK) return true;
  SecureWipe(password);
  return false;
}

bool ConfirmPassword(const std::wstring& title, std::wstring& password, HWND owner,
                     const MessageSink& sink) {
  std::wstring again;
  WipeOnExit<std::wstring> wipeAgain(again);
  if (!PromptForPassword(title, again, owner, texts::kPasswordAgainLabel)) return false;
  if (again == password) return true;
  // Wiped before the box, which may stay on the screen a long time.
  SecureWipe(password);
  SecureWipe(again);
  sink(MessageRequest{texts::kPasswordsDiffer, 0, texts::kMessageTitle, owner});
  return false;
}

}  // namespace vossbar
