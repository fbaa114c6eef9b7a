#include "ui/main_window_units.h"

#include <iterator>

#include "resources/texts.h"

namespace vossbar {
namespace {

namespace t = texts;

constexpr UnitFont kWarningFont{24, FW_BOLD, false, nullptr};

const WindowSpec kWindow{
    kMainWindowClass, t::kMainWindowCaption, 396, 396,
    // A caption without a sizing border is the dialog frame; no modal-frame extra style, which
    // would take the icon off the caption bar.
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_APPWINDOW, L"DEFAULT_ICON"};

// In creation order, which is the tab order. Members of 分组框1 count from its top-left corner.
const UnitSpec kUnits[] = {
// id                kind                  parent         L    T    W    H    caption                    state                  tab     font           text            back            border
  {kGroupId,         UnitKind::GroupBox,   kWindowParent, 8,   8,   376, 184, t::kGroupCaption,          kPlain,                kNoTab, nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kFileLabelId,     UnitKind::Label,      kGroupId,      8,   16,  88,  16,  t::kChooseFileLabel,       kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         kNoBorder},
  {kPasswordLabelId, UnitKind::Label,      kGroupId,      8,   48,  80,  16,  t::kPasswordLabel,         kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         kNoBorder},
  {kPasswordId,      UnitKind::EditBox,    kGroupId,      80,  48,  136, 24,  L"",                       kPassword | kJobInput, kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kMethodLabelId,   UnitKind::Label,      kGroupId,      8,   80,  96,  16,  t::kMethodLabel,           kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         kNoBorder},
  {kDesId,           UnitKind::RadioBox,   kGroupId,      112, 80,  96,  16,  t::kMethodDes,             kSelected | kJobInput, kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kRc4Id,           UnitKind::RadioBox,   kGroupId,      216, 80,  104, 16,  t::kMethodRc4,             kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kEncryptId,       UnitKind::Button,     kGroupId,      48,  128, 72,  24,  t::kEncrypt,               kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kDecryptId,       UnitKind::Button,     kGroupId,      136, 128, 72,  24,  t::kDecrypt,               kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kChooseFileId,    UnitKind::Button,     kGroupId,      248, 16,  120, 24,  t::kChooseFileButton,      kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kFileNameId,      UnitKind::EditBox,    kGroupId,      80,  16,  160, 24,  L"",                       kReadOnly | kJobInput, kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kOutputLabelId,   UnitKind::Label,      kGroupId,      8,   104, 112, 16,  t::kOutputLabel,           kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         kNoBorder},
  {kOutputNameId,    UnitKind::EditBox,    kGroupId,      120, 101, 200, 24,  L"",                       kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kChooseOutputId,  UnitKind::Button,     kGroupId,      328, 98,  40,  24,  t::kChooseOutputButton,    kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kWarningId,       UnitKind::Label,      kWindowParent, 8,   200, 376, 128, t::kWarning,               kWordWrap,             kNoTab, &kWarningFont, kRed,           kWhite,         kSunkenInRaised},
  {kRightsId,        UnitKind::Label,      kWindowParent, 32,  340, 192, 16,  t::kRightsNotice,          kPlain,                kNoTab, nullptr,       kBlack,         kWhite,         kNoBorder},
  {kGenerateId,      UnitKind::Button,     kGroupId,      272, 48,  96,  24,  t::kGenerateButton,        kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kLengthId,        UnitKind::EditBox,    kGroupId,      304, 48,  40,  24,  t::kDefaultPasswordLength, kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kShowPasswordId,  UnitKind::CheckBox,   kGroupId,      222, 48,  48,  24,  t::kShowPassword,          kPlain,                kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kExitAfterRunId,  UnitKind::CheckBox,   kGroupId,      228, 128, 104, 24,  t::kExitAfterRun,          kPlain,                kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kDeleteOriginalId, UnitKind::CheckBox,  kGroupId,      228, 152, 140, 24,  t::kDeleteOriginal,        kPlain | kJobInput,    kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
  {kHelpButtonId,    UnitKind::Button,     kWindowParent, 256, 336, 96,  24,  t::kCommandLineHelpButton, kPlain,                kTab,   nullptr,       kDefaultColour, kDefaultColour, kNoBorder},
};

}  // namespace

const WindowSpec& MainWindowSpec() { return kWindow; }
std::span<const UnitSpec> MainWindowUnits() { return {std::begin(kUnits), std::end(kUnits)}; }

}  // namespace vossbar
