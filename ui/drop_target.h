// The drop target unit: receives file lists dropped onto a window from other programs.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

namespace vossbar {

// The drop effect for the keys held (MK_CONTROL, MK_SHIFT) and the effects the source allows:
// Ctrl alone copies and Shift alone moves, each only if allowed; both together refuse; with
// neither, copy if allowed, else move, else link. DROPEFFECT_NONE refuses the drop.
DWORD ChooseDropEffect(DWORD keyState, DWORD allowed);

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
