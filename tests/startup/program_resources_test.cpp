// The shipped program's resources, read back from the built exe: one manifest asking
// for the common controls 6 and no elevation, the padlock icon, the version information.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(VOSSBAR_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot open the program";
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  std::string Resource(const wchar_t* name, const wchar_t* type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module_, found)) : std::string();
  }

  HMODULE module_ = nullptr;
};

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Counts the languages of a resource; the last one seen goes into the high word.
BOOL CALLBACK CountLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR count) {
  auto& c = *reinterpret_cast<int*>(count);
  c = ((c & 0xFFFF) + 1) | (language << 16);
  return TRUE;
}

TEST_F(ProgramResources, OneManifestWithCommonControlsDpiAwarenessAndNoElevation) {
  int names = 0, languages = 0;
  EnumResourceNamesW(module_, RT_MANIFEST, CountName, reinterpret_cast<LONG_PTR>(&names));
  EnumResourceLanguagesW(module_, RT_MANIFEST, MAKEINTRESOURCEW(1), CountLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(names, 1);
  EXPECT_EQ(languages & 0xFFFF, 1);
  EXPECT_EQ(languages >> 16, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));

  const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  for (const char* needed : {
           "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
           "processorArchitecture=\"x86\"", "publicKeyToken=\"6595b64144ccf1df\"",
           "level=\"asInvoker\"", "uiAccess=\"false\"",
           // System-DPI aware: newer Windows would otherwise stretch the windows blurred.
           "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
           "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
           "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
       }) {
    EXPECT_NE(manifest.find(needed), std::string::npos) << needed;
  }
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
  EXPECT_EQ(manifest.find("highestAvailable"), std::string::npos);
}

#pragma pack(push, 2)
struct IconDirEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct IconDir {
  WORD reserved, type, count;
  IconDirEntry entries[1];
};
#pragma pack(pop)

TEST_F(ProgramResources, PadlockIconIn32And16PixelsWithAlpha) {
  const std::string group = Resource(L"DEFAULT_ICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(IconDir));
  const auto* dir = reinterpret_cast<const IconDir*>(group.data());
  ASSERT_EQ(dir->type, 1);
  ASSERT_EQ(dir->count, 2);
  ASSERT_GE(group.size(), 6 + 2 * sizeof(IconDirEntry));
  std::vector<int> sizes;
  for (int i = 0; i < dir->count; ++i) {
    const IconDirEntry& e = dir->entries[i];
    sizes.push_back(e.width);
    EXPECT_EQ(e.width, e.height);
    EXPECT_EQ(e.bitCount, 32);
    const std::string image = Resource(MAKEINTRESOURCEW(e.id), RT_ICON);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    EXPECT_EQ(header->biBitCount, 32);
    EXPECT_EQ(header->biWidth, e.width);
    // The colour pixels follow the header: a real alpha channel has clear and solid pixels.
    const size_t pixels = static_cast<size_t>(e.width) * e.width;
    ASSERT_GE(image.size(), header->biSize + pixels * 4);
    const auto* bgra = reinterpret_cast<const BYTE*>(image.data()) + header->biSize;
    int clear = 0, solid = 0;
    for (size_t p = 0; p < pixels; ++p) {
      clear += bgra[p * 4 + 3] == 0;
      solid += bgra[p * 4 + 3] == 255;
    }
    EXPECT_GT(clear, static_cast<int>(pixels / 10)) << e.width << " px";
    EXPECT_GT(solid, static_cast<int>(pixels / 3)) << e.width << " px";
  }
  EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
  for (int size : {16, 32}) {
    HICON icon = static_cast<HICON>(LoadImageW(module_, L"DEFAULT_ICON", IMAGE_ICON, size, size, 0));
    EXPECT_NE(icon, nullptr) << size;
    if (icon) DestroyIcon(icon);
  }
}

TEST_F(ProgramResources, VersionInformationNamesTheProductAndVersion1) {
  const std::string info = Resource(MAKEINTRESOURCEW(1), RT_VERSION);
  ASSERT_FALSE(info.empty());
  // VerQueryValue wants a writable copy.
  std::vector<char> copy(info.begin(), info.end());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  for (const auto& [key, value] : {std::pair{L"ProductName", L"vossbar"}, std::pair{L"FileVersion", L"1.0"}}) {
    wchar_t* text = nullptr;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + key;
    ASSERT_TRUE(VerQueryValueW(copy.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
        << "no " << key;
    EXPECT_EQ(std::wstring(text), value);
  }
}

}  // namespace
