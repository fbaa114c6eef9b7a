// The unit table of the main window, and the control ids of its units.
#pragma once

#include <span>

#include "ui/unit_model.h"

namespace vossbar {

// The control ids, each with the unit's name.
enum MainUnitId : int {
  kGroupId = 101,            // 分组框1
  kFileLabelId = 102,        // 标签1
  kPasswordLabelId = 103,    // 标签2
  kPasswordId = 104,         // 密码
  kMethodLabelId = 105,      // 标签3
  kDesId = 106,              // 加密A
  kRc4Id = 107,              // 加密B
  kEncryptId = 109,          // 加密
  kDecryptId = 110,          // 解密
  kChooseFileId = 111,       // 选择文件
  kFileNameId = 112,         // 文件名
  kOutputLabelId = 113,      // 标签5
  kOutputNameId = 114,       // 加密后文件名
  kChooseOutputId = 115,     // 选择输出
  kWarningId = 117,          // 标签4
  kRightsId = 118,           // 标签6
  kGenerateId = 120,         // 生成密码
  kLengthId = 121,           // 位数
  kShowPasswordId = 122,     // 可视密码
  kExitAfterRunId = 123,     // 执行后自动退出
  kHelpButtonId = 124,       // 命令行使用方法
  kDeleteOriginalId = 125,   // 加密后删除原文件: off at every start, nothing is remembered
};

inline constexpr wchar_t kMainWindowClass[] = L"VossbarMainWindow";

const WindowSpec& MainWindowSpec();
std::span<const UnitSpec> MainWindowUnits();

}  // namespace vossbar
