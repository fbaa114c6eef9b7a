#include "ui/drop_target.h"

#include <shellapi.h>

#include "win32/late_bound_calls.h"

namespace vossbar {
namespace {

FORMATETC FileListFormat() {
  return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

}  // namespace

DWORD ChooseDropEffect(DWORD allowed) {
  if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
  if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
  return DROPEFFECT_NONE;
}

bool CarriesFileList(IDataObject* data) {
  FORMATETC format = FileListFormat();
  return data && data->QueryGetData(&format) == S_OK;
}

std::vector<std::wstring> DroppedFilePaths(IDataObject* data) {
  std::vector<std::wstring> paths;
  if (!data) return paths;
  FORMATETC format = FileListFormat();
  STGMEDIUM medium = {};
  if (data->GetData(&format, &medium) != S_OK) return paths;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
      const UINT count = dyn::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::wstring path(dyn::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(dyn::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(path);
      }
      GlobalUnlock(medium.hGlobal);
    }
  }
  dyn::ReleaseStgMedium(&medium);
  return paths;
}

DropTarget* DropTarget::Create(DropHandler onDrop) { return new DropTarget(std::move(onDrop)); }

bool DropTarget::Register(HWND window) {
  if (window_) return false;
  if (dyn::RegisterDragDrop(window, this) != S_OK) return false;
  window_ = window;
  return true;
}

void DropTarget::Revoke() {
  if (!window_) return;
  dyn::RevokeDragDrop(window_);
  window_ = nullptr;
}

HRESULT DropTarget::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DropTarget::AddRef() { return InterlockedIncrement(&references_); }

ULONG DropTarget::Release() {
  const ULONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return left;
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  offered_ = accepting_ && CarriesFileList(data);
  *effect = offered_ ? ChooseDropEffect(*effect) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = offered_ && accepting_ ? ChooseDropEffect(*effect) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT DropTarget::DragLeave() {
  offered_ = false;
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  offered_ = false;
  *effect = accepting_ && CarriesFileList(data) ? ChooseDropEffect(*effect) : DROPEFFECT_NONE;
  if (*effect == DROPEFFECT_NONE) return S_OK;
  const std::vector<std::wstring> paths = DroppedFilePaths(data);
  if (paths.empty()) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  if (onDrop_) onDrop_(paths);
  return S_OK;
}

}  // namespace vossbar
