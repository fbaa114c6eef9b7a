// The drop target, called directly with data objects of our own: one carrying a file list,
// one carrying only text.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ui/drop_target.h"
#include "win32/com_session.h"
#include "win32/handles.h"

namespace vossbar {
namespace {

// A data object with a single format, rendered on request.
class OneFormatData final : public IDataObject {
 public:
  static OneFormatData* FileList(const std::vector<std::wstring>& paths, bool wide = true) {
    std::string bytes(sizeof(DROPFILES), '\0');
    auto* header = reinterpret_cast<DROPFILES*>(bytes.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = wide;
    for (const std::wstring& path : paths) {
      if (wide) {
        bytes.append(reinterpret_cast<const char*>(path.c_str()), (path.size() + 1) * 2);
      } else {
        std::string ansi(path.size() * 2 + 1, '\0');
        const int n = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansi.data(),
                                          static_cast<int>(ansi.size()), nullptr, nullptr);
        bytes.append(ansi.data(), n);
      }
    }
    bytes.append(wide ? 2 : 1, '\0');
    return new OneFormatData(CF_HDROP, bytes);
  }
  static OneFormatData* Text(const std::wstring& text) {
    return new OneFormatData(
        CF_UNICODETEXT,
        std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    std::memcpy(GlobalLock(copy), bytes_.data(), bytes_.size());
    GlobalUnlock(copy);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == format_ && (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  OneFormatData(CLIPFORMAT format, std::string bytes) : format_(format), bytes_(std::move(bytes)) {}
  ULONG references_ = 1;
  CLIPFORMAT format_;
  std::string bytes_;
};

using DataPtr = ComPtr<IDataObject>;

using Paths = std::vector<std::wstring>;

struct Recorder {
  std::vector<Paths> drops;
  DropTarget::DropHandler Handler() {
    return [this](const Paths& paths) { drops.push_back(paths); };
  }
};

constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

class DropTargetTest : public ::testing::Test {
 protected:
  ComPtr<DropTarget> target_ = ComPtr<DropTarget>(DropTarget::Create(recorder_.Handler()));
  Recorder recorder_;
};

TEST_F(DropTargetTest, FileListIsOfferedAndDroppedAsItsPathsInOrder) {
  DataPtr data = DataPtr(OneFormatData::FileList({L"C:\\one.txt", L"C:\\目录\\two.bin"}));
  DWORD effect = kAll;
  ASSERT_EQ(target_->DragEnter(data.get(), MK_LBUTTON, {0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = kAll;
  target_->DragOver(MK_LBUTTON | MK_SHIFT, {1, 1}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = kAll;
  target_->Drop(data.get(), 0, {1, 1}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  ASSERT_EQ(recorder_.drops.size(), 1u);
  EXPECT_EQ(recorder_.drops[0], (Paths{L"C:\\one.txt", L"C:\\目录\\two.bin"}));
}

TEST_F(DropTargetTest, OneFileGivesItsPathAloneAnsiListsToo) {
  DataPtr data = DataPtr(OneFormatData::FileList({L"C:\\中文\\a b.txt"}, /*wide=*/false));
  EXPECT_EQ(DroppedFilePaths(data.get()), std::vector<std::wstring>{L"C:\\中文\\a b.txt"});
  DWORD effect = DROPEFFECT_COPY;
  target_->DragEnter(data.get(), 0, {0, 0}, &effect);
  effect = DROPEFFECT_COPY;
  target_->Drop(data.get(), 0, {0, 0}, &effect);
  ASSERT_EQ(recorder_.drops.size(), 1u);
  EXPECT_EQ(recorder_.drops[0], Paths{L"C:\\中文\\a b.txt"});
}

TEST_F(DropTargetTest, TextIsRefusedWhileDraggingAndOnDrop) {
  DataPtr data = DataPtr(OneFormatData::Text(L"C:\\looks\\like\\a\\path.txt"));
  EXPECT_FALSE(CarriesFileList(data.get()));
  DWORD effect = kAll;
  target_->DragEnter(data.get(), 0, {0, 0}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = kAll;
  target_->DragOver(MK_CONTROL, {0, 0}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = kAll;
  target_->Drop(data.get(), 0, {0, 0}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_TRUE(recorder_.drops.empty());
}

// A source told "moved" deletes what it dragged, and the window takes nothing from it: whatever
// keys are held (Shift asks a shell target to move, Ctrl to copy, Ctrl+Shift and Alt to link),
// every answer is copy, else link, and a source that offers nothing else is refused.
TEST_F(DropTargetTest, NoKeysMakeADropAMove) {
  const DWORD keyStates[] = {0,         MK_SHIFT,   MK_CONTROL,          MK_CONTROL | MK_SHIFT,
                             MK_ALT,    MK_LBUTTON, MK_LBUTTON | MK_SHIFT, MK_RBUTTON | MK_SHIFT,
                             MK_ALT | MK_SHIFT};
  struct Allowed {
    DWORD allowed, effect;
  };
  const Allowed offers[] = {
      {kAll, DROPEFFECT_COPY},
      {DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
      {DROPEFFECT_COPY, DROPEFFECT_COPY},
      {DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_COPY},
      {DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_LINK},
      {DROPEFFECT_LINK, DROPEFFECT_LINK},
      {DROPEFFECT_MOVE, DROPEFFECT_NONE},
      {DROPEFFECT_NONE, DROPEFFECT_NONE},
  };
  DataPtr data = DataPtr(OneFormatData::FileList({L"C:\\x"}));
  for (const DWORD keys : keyStates) {
    for (const Allowed& offer : offers) {
      SCOPED_TRACE(::testing::Message() << "keys 0x" << std::hex << keys << ", allowed 0x"
                                        << offer.allowed);
      recorder_.drops.clear();
      DWORD entered = offer.allowed, over = offer.allowed, dropped = offer.allowed;
      target_->DragEnter(data.get(), keys, {0, 0}, &entered);
      target_->DragOver(keys, {1, 1}, &over);
      target_->Drop(data.get(), keys, {1, 1}, &dropped);
      EXPECT_EQ(entered, offer.effect);
      EXPECT_EQ(over, offer.effect);
      EXPECT_EQ(dropped, offer.effect);
      EXPECT_EQ(recorder_.drops.size(), offer.effect == DROPEFFECT_NONE ? 0u : 1u);
    }
  }
}

TEST_F(DropTargetTest, FileListsAreRefusedWhileNotAcceptingEvenInTheMiddleOfADrag) {
  DataPtr data = DataPtr(OneFormatData::FileList({L"C:\\one.txt"}));
  DWORD effect = kAll;
  target_->DragEnter(data.get(), 0, {0, 0}, &effect);
  ASSERT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  target_->Accept(false);  // a job starts while the file is dragged over the window
  effect = kAll;
  target_->DragOver(0, {1, 1}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = kAll;
  target_->Drop(data.get(), 0, {1, 1}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = kAll;
  target_->DragEnter(data.get(), 0, {0, 0}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_TRUE(recorder_.drops.empty());

  target_->Accept(true);
  effect = kAll;
  target_->DragEnter(data.get(), 0, {0, 0}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = kAll;
  target_->Drop(data.get(), 0, {0, 0}, &effect);
  EXPECT_EQ(recorder_.drops, std::vector<Paths>{{L"C:\\one.txt"}});
}

TEST_F(DropTargetTest, RegistersOnceOnAWindow) {
  OleSession ole;
  ASSERT_TRUE(ole);
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(target_->Register(window));
  EXPECT_FALSE(target_->Register(window)) << "a second registration is refused";
  target_->Revoke();
  DestroyWindow(window);
}

}  // namespace
}  // namespace vossbar
