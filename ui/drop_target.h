// The drop target unit: receives file lists dropped onto a window from other programs.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

namespace vossbar {

// The drop effect to answer, of those the source allows, whatever keys are held: copy, else
// link, else DROPEFFECT_NONE, which refuses the drop. Never move: a source told "moved"
// deletes its files, and a drop only hands their names to the window, which takes nothing
// from them. A source that offers move alone is refused; Explorer offers copy as well for
// files, so a drag from it always copies.
DWORD ChooseDropEffect(DWORD allowed);

// Whether the data carries a file list, and its full paths in the source's order.
bool CarriesFileList(IDataObject* data);
std::vector<std::wstring> DroppedFilePaths(IDataObject* data);

class DropTarget final : public IDropTarget {
 public:
  // The full paths of the dropped files, in the source's order; never empty.
  using DropHandler = std::function<void(const std::vector<std::wstring>& paths)>;

  // Made with one reference, which the caller owns.
  static DropTarget* Create(DropHandler onDrop);

  // Registers this target on `window`; a second registration is refused with false.
  bool Register(HWND window);
  void Revoke();
  // A target that does not accept refuses every drop (while a job runs, say).
  void Accept(bool accepting) { accepting_ = accepting; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point,
                                 DWORD* effect) override;

 private:
  explicit DropTarget(DropHandler onDrop) : onDrop_(std::move(onDrop)) {}
  ~DropTarget() = default;

  LONG references_ = 1;
  bool accepting_ = true;
  bool offered_ = false;  // the data being dragged carries a file list
  HWND window_ = nullptr;
  DropHandler onDrop_;
};

}  // namespace vossbar
