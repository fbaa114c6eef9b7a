// What Wine's registry keeps for one program, by its file name
// (HKCU\Software\Wine\AppDefaults\NAME): the Windows version it reports to that program, and
// the load order of chosen DLLs ("native,builtin" makes the loader take a DLL file it finds in
// the search before its own, as Windows does for any DLL that is not a known DLL; "" makes it
// refuse the DLL). A started program reads them; the environment's WINEDLLOVERRIDES does not
// reach a process started from a test. Every suite that sets them runs in a prefix of its
// own, and they go when their owner does.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace vossbar::testing {

using DllLoadOrders = std::vector<std::pair<std::wstring, std::wstring>>;

class WineAppSettings {
 public:
  // `version`: as Wine names one ("winxp", "win7"); empty keeps the prefix's. `orders`: DLL
  // names as Wine's overrides take them (without ".dll", other extensions kept), each with
  // its load order.
  WineAppSettings(const std::wstring& exeName, const std::wstring& version,
                  const DllLoadOrders& orders)
      : key_(L"Software\\Wine\\AppDefaults\\" + exeName) {
    set_ = (version.empty() || SetValue(key_, L"Version", version));
    for (const auto& [dll, order] : orders) {
      set_ = set_ && SetValue(key_ + L"\\DllOverrides", dll, order);
    }
  }
  ~WineAppSettings() {
    RegDeleteKeyW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
  }
  WineAppSettings(const WineAppSettings&) = delete;
  WineAppSettings& operator=(const WineAppSettings&) = delete;

  bool set() const { return set_; }

 private:
  static bool SetValue(const std::wstring& key, const std::wstring& name,
                       const std::wstring& value) {
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const bool set = RegSetValueExW(opened, name.c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()),
                                    bytes) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return set;
  }

  std::wstring key_;
  bool set_ = false;
};

}  // namespace vossbar::testing
