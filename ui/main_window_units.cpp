#include "ui/main_window_units.h"

#include <iterator>

#include "resources/texts.h"

namespace vossbar {
namespace {

namespace t = texts;

constexpr UnitFont kWarningFont{24, FW_BOLD, false, false, false, nullptr};

const WindowSpec kWindow{
    kMainWindowClass, t::kMainWindowCaption, 396, 372,
    // A caption without a sizing border is the dialog frame; no modal-frame extra style, which
    // would take the icon off the caption bar.
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_APPWINDOW, L"DEFAULT_ICON"};

// In creation order. Members of 分组框1 count from its top-left corner.
const UnitSpec kUnits[] = {
// id                name               kind                  parent         L    T    W    H    caption                    state                  tab     font           text            back            border
  {kGroupId,         L"分组框1",        UnitKind::GroupBox,   kWindowParent, 8,   8,   376, 160, t::kGroupCaption,          kPlain,                kNoTab, nullptr,       kDefaultColour, kDefaultColour, 0},
  {kFileLabelId,     L"标签1",          UnitKind::Label,      kGroupId,      8,   16,  88,  16,  t::kChooseFileLabel,       kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         0},
  {kPasswordLabelId, L"标签2",          UnitKind::Label,      kGroupId,      8,   48,  80,  16,  t::kPasswordLabel,         kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         0},
  {kPasswordId,      L"密码",           UnitKind::EditBox,    kGroupId,      80,  48,  136, 24,  L"",                       kPassword | kJobInput, kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kMethodLabelId,   L"标签3",          UnitKind::Label,      kGroupId,      8,   80,  96,  16,  t::kMethodLabel,           kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         0},
  {kDesId,           L"加密A",          UnitKind::RadioBox,   kGroupId,      112, 80,  96,  16,  t::kMethodDes,             kSelected | kJobInput, kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kRc4Id,           L"加密B",          UnitKind::RadioBox,   kGroupId,      216, 80,  104, 16,  t::kMethodRc4,             kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kInputDialogId,   L"文件",           UnitKind::CommonDlg,  kGroupId,      0,   0,   0,   0,   L"",                       kPlain,                kNoTab, nullptr,       kDefaultColour, kDefaultColour, 0},
  {kEncryptId,       L"加密",           UnitKind::Button,     kGroupId,      48,  128, 72,  24,  t::kEncrypt,               kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kDecryptId,       L"解密",           UnitKind::Button,     kGroupId,      136, 128, 72,  24,  t::kDecrypt,               kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kChooseFileId,    L"选择文件",       UnitKind::Button,     kGroupId,      248, 16,  120, 24,  t::kChooseFileButton,      kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kFileNameId,      L"文件名",         UnitKind::EditBox,    kGroupId,      80,  16,  160, 24,  L"",                       kReadOnly | kJobInput, kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kOutputLabelId,   L"标签5",          UnitKind::Label,      kGroupId,      8,   104, 112, 16,  t::kOutputLabel,           kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         0},
  {kOutputNameId,    L"加密后文件名",   UnitKind::EditBox,    kGroupId,      120, 101, 200, 24,  L"",                       kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kChooseOutputId,  L"选择输出",       UnitKind::Button,     kGroupId,      328, 98,  40,  24,  t::kChooseOutputButton,    kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kOutputDialogId,  L"输出文件",       UnitKind::CommonDlg,  kGroupId,      0,   0,   0,   0,   L"",                       kPlain,                kNoTab, nullptr,       kDefaultColour, kDefaultColour, 0},
  {kWarningId,       L"标签4",          UnitKind::Label,      kWindowParent, 8,   176, 376, 128, t::kWarning,               kWordWrap,             kNoTab, &kWarningFont, kRed,           kWhite,         kSunkenInRaised},
  {kRightsId,        L"标签6",          UnitKind::Label,      kWindowParent, 32,  316, 192, 16,  t::kRightsNotice,          kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         0},
  {kDropId,          L"拖放",           UnitKind::DropTarget, kWindowParent, 0,   0,   0,   0,   L"",                       kPlain,                kNoTab, nullptr,       kDefaultColour, kDefaultColour, 0},
  {kGenerateId,      L"生成密码",       UnitKind::Button,     kGroupId,      272, 48,  96,  24,  t::kGenerateButton,        kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kLengthId,        L"位数",           UnitKind::EditBox,    kGroupId,      304, 48,  40,  24,  t::kDefaultPasswordLength, kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kShowPasswordId,  L"可视密码",       UnitKind::CheckBox,   kGroupId,      222, 48,  48,  24,  t::kShowPassword,          kPlain,                kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kExitAfterRunId,  L"执行后自动退出", UnitKind::CheckBox,   kGroupId,      228, 128, 104, 24,  t::kExitAfterRun,          kPlain,                kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
  {kHelpButtonId,    L"命令行使用方法", UnitKind::Button,     kWindowParent, 256, 312, 96,  24,  t::kCommandLineHelpButton, kPlain,                kTab,   nullptr,       kDefaultColour, kDefaultColour, 0},
};

}  // namespace

const WindowSpec& MainWindowSpec() { return kWindow; }
std::span<const UnitSpec> MainWindowUnits() { return {std::begin(kUnits), std::end(kUnits)}; }

}  // namespace vossbar
