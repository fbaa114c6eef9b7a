// Every text the program shows to its user, in one place, named by what it says.
// Source files are UTF-8; the program shows these through the Unicode ("W") calls.
#pragma once

namespace vossbar::texts {

// Message boxes
inline constexpr wchar_t kMessageTitle[] = L"信息：";

// File jobs
inline constexpr wchar_t kInputMissing[] = L"欲加密文件不存在！";
inline constexpr wchar_t kDecryptInputMissing[] = L"欲解密文件不存在！";
// A DES job's input beyond what the DES file holds (fewer than 2^31 bytes of data): to
// encrypt, and to decrypt a file larger than any DES file.
inline constexpr wchar_t kTooLargeForDes[] =
    L"加密A（DES）只能加密小于 2GB 的文件，更大的文件请用加密B（RC4）加密。";
inline constexpr wchar_t kTooLargeToBeDesFile[] =
    L"这个文件大于加密A（DES）能输出的最大文件（2GB），不是用加密A（DES）加密的；"
    L"如果它是用加密B（RC4）加密的，请选择“加密B（RC4）”后再解密。";
// What a refused decryption shows: the algorithm error, and on a line under it what likely
// caused it.
inline constexpr wchar_t kAlgorithmErrorExplained[] =
    L"出错！算法错误！\n"
    L"可能是密码或加密方式不对，也可能这个文件不是用本软件加密的。";
// A file to be decrypted by RC4 that is, by its first block, the DES file of that password.
inline constexpr wchar_t kEncryptedByDes[] =
    L"这个文件是用加密A（DES）加密的，请选择“加密A（DES）”后再解密！";
// What the window asks instead: a genuine RC4 file can look like a DES file of its password.
inline constexpr wchar_t kDecryptByRc4Anyway[] =
    L"这个文件看起来是用加密A（DES）加密的。\n"
    L"如果确定它是用加密B（RC4）加密的，仍然要用加密B（RC4）解密吗？";
inline constexpr wchar_t kEmptyPassword[] = L"密码不能为空，请输入密码后再加密！";
inline constexpr wchar_t kPasswordsDiffer[] = L"两次输入的密码不一致，请重新输入！";
inline constexpr wchar_t kEncryptFailed[] = L"加密失败！请重试！";
inline constexpr wchar_t kOutputFailed[] = L"输出失败！请重试！";
// An input that another program changed while the job read it: nothing was written.
inline constexpr wchar_t kInputChangedWhileEncrypting[] =
    L"加密失败！加密过程中文件被其他程序改动了，没有输出任何文件，请重试！";
inline constexpr wchar_t kInputChangedWhileDecrypting[] =
    L"解密失败！解密过程中文件被其他程序改动了，没有输出任何文件，请重试！";
inline constexpr wchar_t kOutOfMemory[] = L"内存不足！请关闭一些程序后重试！";
// The line under kOutputFailed that names the reason found.
inline constexpr wchar_t kNoOutputGiven[] = L"没有指定输出文件。";
inline constexpr wchar_t kOutputIsFolder[] = L"输出位置是一个文件夹，请在后面加上文件名。";
inline constexpr wchar_t kOutputFolderMissing[] = L"输出位置所在的文件夹不存在。";
inline constexpr wchar_t kOutputReadOnly[] = L"输出文件是只读文件，不能替换。";
inline constexpr wchar_t kOutputHeld[] = L"输出文件正被其他程序占用，请关闭该程序后重试。";
inline constexpr wchar_t kDiskFull[] = L"输出位置所在的磁盘空间不足。";
inline constexpr wchar_t kOutputVolumeIsFat[] =
    L"输出位置所在的磁盘是 FAT32 格式，不能保存 4GB 及以上的文件，"
    L"请换一个输出位置（例如 NTFS 格式的磁盘）。";
inline constexpr wchar_t kEncryptSucceeded[] = L"加密成功！加密后的文件已经输出到";
inline constexpr wchar_t kDecryptSucceeded[] = L"解密成功！解密后的文件已经输出到";
// The line under an RC4 decryption's success, after the output's path: nothing could check
// its password.
inline constexpr wchar_t kRc4PasswordUnchecked[] =
    L"加密B（RC4）无法检查密码是否正确，请打开文件查看内容；如果内容不对，"
    L"请用正确的密码和方法重新解密原来的加密文件。";
inline constexpr wchar_t kEncrypt[] = L"加密";
inline constexpr wchar_t kDecrypt[] = L"解密";
inline constexpr wchar_t kEncryptedExtension[] = L".vsb";
inline constexpr wchar_t kEncryptedDefaultExtension[] = L"vsb";
// Put before the extension of a decrypted file whose name has no ".vsb" to take off:
// 报告.doc gives 报告(解密).doc, which can never be the input itself.
inline constexpr wchar_t kDecryptedNameMark[] = L"(解密)";
// Long jobs: the progress window and the end of a cancelled job
inline constexpr wchar_t kEncrypting[] = L"正在加密…";
inline constexpr wchar_t kDecrypting[] = L"正在解密…";
// An encryption that deletes its originals reads each encrypted file back: its bytes count twice.
inline constexpr wchar_t kEncryptingAndChecking[] = L"正在加密并核对…";
// A batch: its list being made ("已找到 120 个文件"), then the file under way
// ("第 3 / 10 个文件：报告.doc").
inline constexpr wchar_t kListingFiles[] = L"正在查找和检查文件…";
inline constexpr wchar_t kFilesFoundBefore[] = L"已找到 ";
inline constexpr wchar_t kFilesFoundAfter[] = L" 个文件";
inline constexpr wchar_t kFileNumberBefore[] = L"第 ";
inline constexpr wchar_t kFileNumberOf[] = L" / ";
inline constexpr wchar_t kFileNumberAfter[] = L" 个文件：";
inline constexpr wchar_t kJobCancelled[] = L"已取消，未输出任何文件。";
inline constexpr wchar_t kPasswordUnusable[] = L"密码中含有无法使用的字符，请换一个密码！";
// A password beyond ASCII on a Windows without code page 936 (an XP without East Asian support)
inline constexpr wchar_t kNoChineseSupportForPassword[] =
    L"此 Windows 未安装中文（GBK，代码页 936）支持，密码中不能有中文等非英文字符。"
    L"请只用英文字母、数字和符号作密码，或安装东亚语言支持后重试。";
inline constexpr wchar_t kReadFailed[] = L"读取文件失败！请确认文件没有被其他程序占用后重试！";
// The share, the bytes and the speed of the progress window: "37%", "380.0 MB / 900.0 MB"
// ("2.1 GB / 5.0 GB" from a total of 1 GB on), "85.3 MB/s"
inline constexpr wchar_t kPercent[] = L"%";
inline constexpr wchar_t kMegabytes[] = L" MB";
inline constexpr wchar_t kGigabytes[] = L" GB";
inline constexpr wchar_t kBytesDoneOf[] = L" / ";
inline constexpr wchar_t kMegabytesPerSecond[] = L" MB/s";
// The time spent and the time left, "已用时间：01:05" and "剩余时间：00:40" (hours before
// them once there are any, "1:02:03"); the time left is "正在估算…" until the rate is known.
inline constexpr wchar_t kTimeSpent[] = L"已用时间：";
inline constexpr wchar_t kTimeLeft[] = L"剩余时间：";
inline constexpr wchar_t kTimeLeftUnknown[] = L"正在估算…";
// Stands for the middle of a file name too long for its label.
inline constexpr wchar_t kShortened[] = L"…";
inline constexpr wchar_t kFileDialogFilter[] = L"密钥文件（*.vsb）|*.vsb|所有文件|*";
// More files picked in the open dialog than its answer has room for
inline constexpr wchar_t kTooManyFilesChosen[] =
    L"选择的文件太多，请选择它们所在的文件夹，或分几次选择。";

// Batches of several files: the replace question, the summary at the end.
// “3 个输出文件已存在：” with the first names, then the question.
inline constexpr wchar_t kOutputsExistAfterCount[] = L" 个输出文件已存在：";
// Before it, for an RC4 decryption: nothing checks its password.
inline constexpr wchar_t kReplaceOutputsUncheckedRc4[] =
    L"加密B（RC4）无法检查密码是否正确：密码错误时，这些文件会被错误的内容替换。";
inline constexpr wchar_t kReplaceOutputsQuestion[] =
    L"要替换它们吗？选“是”全部替换，选“否”跳过这些文件，选“取消”什么也不做。";
// All done: “加密成功！3 个文件已经输出到D:\出” (or “…到各自原文件所在的文件夹”).
inline constexpr wchar_t kBatchEncryptSucceeded[] = L"加密成功！";
inline constexpr wchar_t kBatchDecryptSucceeded[] = L"解密成功！";
inline constexpr wchar_t kFilesWrittenTo[] = L" 个文件已经输出到";
inline constexpr wchar_t kBesideTheirInputs[] = L"各自原文件所在的文件夹";
inline constexpr wchar_t kEncryptedSkippedBefore[] = L"文件夹中已加密的 ";
inline constexpr wchar_t kEncryptedSkippedAfter[] = L" 个 .vsb 文件已跳过。";
// Otherwise: “加密结束：成功 3 个，失败 1 个，跳过 2 个，未处理 4 个。” and the files that did not
// succeed, each “报告.doc：” and its reason, the first of them and “…另有 12 个”.
inline constexpr wchar_t kBatchEncryptEnded[] = L"加密结束：";
inline constexpr wchar_t kBatchDecryptEnded[] = L"解密结束：";
inline constexpr wchar_t kCountSucceeded[] = L"成功 ";
inline constexpr wchar_t kCountFailed[] = L"，失败 ";
inline constexpr wchar_t kCountSkipped[] = L"，跳过 ";
inline constexpr wchar_t kCountNotDone[] = L"，未处理 ";
inline constexpr wchar_t kCountUnit[] = L" 个";
inline constexpr wchar_t kCountsEnd[] = L"。";
inline constexpr wchar_t kBatchCancelled[] = L"已取消：未处理的文件没有输出。";
inline constexpr wchar_t kFilesNotSucceeded[] = L"以下文件没有成功：";
inline constexpr wchar_t kFilesSkipped[] = L"以下文件已跳过：";
inline constexpr wchar_t kFileReasonSeparator[] = L"：";
// Many files with one reason: “12 个文件：reason” and under it “　　子01\a.vsb、子02\a.vsb、子03\a.vsb 等”.
inline constexpr wchar_t kGroupedFilesAfterCount[] = L" 个文件：";
inline constexpr wchar_t kGroupedPlacesIndent[] = L"　　";
inline constexpr wchar_t kAndTheOthers[] = L" 等";
inline constexpr wchar_t kOutputClash[] =
    L"输出文件与本次的其他文件冲突（同名，或者就是本次要处理的文件），不能输出！";
inline constexpr wchar_t kOutputKeptByChoice[] = L"输出文件已存在，按您的选择保留，没有替换。";
inline constexpr wchar_t kOutputKept[] = L"开始处理后输出位置出现了同名文件，已保留该文件，没有替换。";
// A folder of the batch whose files could not be listed: “子05\：没有权限读取这个文件夹。”
inline constexpr wchar_t kFolderNoAccess[] = L"没有权限读取这个文件夹。";
inline constexpr wchar_t kFolderGone[] = L"无法打开这个文件夹，它可能已被移走、删除或改名。";
inline constexpr wchar_t kFolderReadFailed[] = L"读取文件夹失败！";
// A batch that found nothing to work on.
inline constexpr wchar_t kNothingToEncryptEmpty[] = L"所选的文件夹中没有文件，没有要加密的文件。";
inline constexpr wchar_t kNothingToEncryptOnlyEncrypted[] = L"没有要加密的文件：";
inline constexpr wchar_t kNothingToDecryptEmpty[] = L"所选的文件夹中没有文件，没有要解密的文件。";
// “没有找到要解密的 .vsb 文件：所选文件夹中的 5 个文件都不是 .vsb 文件。”
inline constexpr wchar_t kNothingToDecryptBefore[] = L"没有找到要解密的 .vsb 文件：所选文件夹中的 ";
inline constexpr wchar_t kNothingToDecryptAfter[] = L" 个文件都不是 .vsb 文件。";
inline constexpr wchar_t kMoreFilesBefore[] = L"…另有 ";
inline constexpr wchar_t kMoreFilesAfter[] = L" 个";
// 文件名 with several chosen: “3 个文件：报告.doc、预算.xls、照片.jpg”, or “2 项：文档、报告.doc”
// once a folder is among them; the names shortened to fit, the count always shown.
inline constexpr wchar_t kChosenFilesAfterCount[] = L" 个文件：";
inline constexpr wchar_t kChosenItemsAfterCount[] = L" 项：";
inline constexpr wchar_t kNameSeparator[] = L"、";
inline constexpr wchar_t kChosenOutputFolderMissing[] = L"输出文件夹不存在，请重新选择！";
inline constexpr wchar_t kChooseOutputFolder[] =
    L"请选择输出文件夹（不选择时，输出到各个原文件所在的文件夹）：";

// Command-line mode
inline constexpr wchar_t kCommandLineInvalid[] = L"命令行配置信息无效！";
inline constexpr wchar_t kCommandLineMethodInvalid[] = L"命令行加密类型无效！";
inline constexpr wchar_t kPasswordPromptLabel[] = L"请输入密码：";
inline constexpr wchar_t kPasswordAgainLabel[] = L"请再输入一次密码：";
inline constexpr wchar_t kOk[] = L"确定";
inline constexpr wchar_t kCancel[] = L"取消";
// Paths handed to the program that are not there; the others are chosen in the window.
inline constexpr wchar_t kPathsMissing[] = L"以下文件或文件夹不存在，已略过：";
// One argument alone that names no file: 文件不存在：D:\报告.doc
inline constexpr wchar_t kHandedFileMissing[] = L"文件不存在：";
// An unattended run (VOSSBAR_QUIET=1) that has no password to use.
inline constexpr wchar_t kPasswordVariableMissing[] =
    L"没有设置环境变量VOSSBAR_PASSWORD，无法取得密码！";

// Main window
inline constexpr wchar_t kMainWindowCaption[] = L"Tarvel文件加密解密 V1.0 - Tarvel";
inline constexpr wchar_t kGroupCaption[] = L"加解密";
inline constexpr wchar_t kChooseFileLabel[] = L"请选择文件：";
inline constexpr wchar_t kPasswordLabel[] = L"请输入密码：";
inline constexpr wchar_t kMethodLabel[] = L"请选择加密方式：";
inline constexpr wchar_t kMethodDes[] = L"加密A（DES）";
inline constexpr wchar_t kMethodRc4[] = L"加密B（RC4）";
inline constexpr wchar_t kChooseFileButton[] = L"选择（可直接拖入）";
inline constexpr wchar_t kOutputLabel[] = L"加/解密后输出位置：";
inline constexpr wchar_t kChooseOutputButton[] = L"选择";
inline constexpr wchar_t kGenerateButton[] = L"生成        位";
inline constexpr wchar_t kDefaultPasswordLength[] = L"8";
inline constexpr wchar_t kShowPassword[] = L"可视";
inline constexpr wchar_t kExitAfterRun[] = L"执行后自动退出";
inline constexpr wchar_t kDeleteOriginal[] = L"加密后删除原文件";
inline constexpr wchar_t kCommandLineHelpButton[] = L"命令行使用方法";
inline constexpr wchar_t kRightsNotice[] = L"© Tarvel 版权所有";
inline constexpr wchar_t kMainWindowFailed[] = L"主窗口创建失败！";
inline constexpr wchar_t kChooseFileFirst[] = L"请先选择要加密或解密的文件！";
// The question before a window job replaces a file: “报告.doc”已存在。要替换它吗？
inline constexpr wchar_t kReplaceQuestionBefore[] = L"“";
inline constexpr wchar_t kReplaceQuestionAfter[] = L"”已存在。要替换它吗？";
// The same when an RC4 decryption would replace its own input: “报告.vsb”就是要解密的文件…
inline constexpr wchar_t kReplaceInputUncheckedAfter[] =
    L"”就是要解密的文件，解密后的内容将覆盖这个加密文件本身。加密B（RC4）无法检查密码是否正确，"
    L"密码错误时加密文件会被错误的内容覆盖。要覆盖它吗？";
// The question before an encryption that deletes its originals, 否 the default: “报告.doc”
// for one file, “3 个原文件” for a batch. Deleted, never “粉碎”: the bytes may stay on the disk.
inline constexpr wchar_t kDeleteOriginalsBefore[] = L"加密并读回核对无误后，将删除";
inline constexpr wchar_t kDeleteOriginalQuoteBefore[] = L"原文件“";
inline constexpr wchar_t kDeleteOriginalQuoteAfter[] = L"”";
inline constexpr wchar_t kDeleteOriginalsCountBefore[] = L" ";
inline constexpr wchar_t kDeleteOriginalsCountAfter[] = L" 个原文件";
inline constexpr wchar_t kDeleteOriginalsQuestion[] =
    L"。\n删除的文件不会放入回收站，无法恢复。核对不通过或者原文件被改动过的，原文件会保留。\n"
    L"要加密并删除原文件吗？";
// After an encryption that was to delete its original: under the success, “原文件已删除。”
// or “原文件没有删除：” and why.
inline constexpr wchar_t kOriginalDeleted[] = L"原文件已删除。";
inline constexpr wchar_t kOriginalKeptBecause[] = L"原文件没有删除：";
inline constexpr wchar_t kOriginalNotProven[] =
    L"读回的加密文件解密后与原文件不同，这个加密文件不可靠，请重新加密。";
inline constexpr wchar_t kOriginalReadBackFailed[] = L"未能读回加密文件进行核对。";
inline constexpr wchar_t kOriginalCheckCancelled[] = L"核对加密文件时已取消（加密文件是完整的）。";
inline constexpr wchar_t kOriginalInPlace[] = L"加密后的文件就是原文件。";
inline constexpr wchar_t kOriginalChanged[] = L"原文件在加密时或加密后被改动过。";
inline constexpr wchar_t kOriginalReadOnly[] = L"原文件是只读文件。";
inline constexpr wchar_t kOriginalHeld[] = L"原文件正被其他程序占用。";
inline constexpr wchar_t kOriginalMissing[] = L"原文件已经不在了。";
inline constexpr wchar_t kOriginalDeleteRefused[] = L"系统不允许删除原文件（没有权限）。";
// A batch's line for them: “原文件已删除 3 个，保留 1 个。” and the kept ones with their reasons.
inline constexpr wchar_t kOriginalsDeletedCount[] = L"原文件已删除 ";
inline constexpr wchar_t kOriginalsKeptCount[] = L"，保留 ";
inline constexpr wchar_t kOriginalsKept[] = L"以下文件的原文件没有删除：";
// Closing the main window while a job runs; 否 keeps the job running.
inline constexpr wchar_t kCancelJobToClose[] = L"任务还没有完成。要取消任务并关闭窗口吗？";
inline constexpr wchar_t kChooseOutputFirst[] = L"请先填写或选择加/解密后输出位置！";
// The length box of the generator outside kMinPasswordLength..kMaxPasswordLength.
inline constexpr wchar_t kPasswordLengthRange[] = L"位数必须是4到64之间的整数，请重新填写！";
inline constexpr wchar_t kWarning[] =
    L"警告：请记住正确的密码与方法，如果解密时密码或方法错误，输出的结果即使解密成功是错误的，"
    L"密码丢失无法找回，切记！！！";
inline constexpr wchar_t kRememberPassword[] = L"请务必记住密码，密码丢失后无法解密！";
inline constexpr wchar_t kPasswordGenerated[] =
    L"请务必记住密码，密码丢失后无法解密！生成的密码已复制到剪贴板";

// Command-line help window
inline constexpr wchar_t kHelpWindowCaption[] = L"Tarvel加密解密-命令行使用教程";
inline constexpr wchar_t kHelpFormatLabel[] = L"命令行调用格式如下：";
inline constexpr wchar_t kHelpCallFormat[] =
    L"vossbar.exe 加/解密属性 欲加/解密文件路径 加/解密后存储路径 加/解密方式";
inline constexpr wchar_t kHelpNotes[] =
    L"注意：任何一个选项都是必填的哦！\r\n"
    L"注释：\r\n"
    L"    加/解密属性：决定加密/解密的动作之一，可填“enc”（加密）或“dec”（解密）；\r\n"
    L"    欲加/解密文件路径：被执行的文件，填相对地址或绝对地址，注意这个文件必须存在；\r\n"
    L"    加/解密后存储路径：文件加/解密后数据的存储路径，填相对地址或绝对地址；\r\n"
    L"    加/解密方式：加/解密文件的算法、方式，可填“des”（DES算法）或“rc4”（RC4算法）。";

// Explorer entries (the system menu, /register and /unregister)
// The menu verb on files and folders, and the type name of .vsb files, as Explorer shows them.
inline constexpr wchar_t kExplorerVerb[] = L"用 vossbar 加密/解密";
inline constexpr wchar_t kVsbTypeName[] = L"vossbar 加密文件";
// The Send To shortcut's name (a file name: no slash).
inline constexpr wchar_t kSendToName[] = L"vossbar 加密或解密";
// The system menu's items: adding (checked while the entries name this program), pointing
// entries that name another copy at this one, removing.
inline constexpr wchar_t kAddExplorerEntries[] = L"添加到资源管理器右键菜单";
inline constexpr wchar_t kPointExplorerEntriesHere[] = L"让资源管理器右键菜单改用这个程序";
inline constexpr wchar_t kRemoveExplorerEntries[] = L"从资源管理器右键菜单移除";
// Asked before `.vsb` is taken from another program: the question, the type's name, the rest.
inline constexpr wchar_t kTakeVsbFrom[] = L".vsb 文件现在用“";
inline constexpr wchar_t kTakeVsbQuestion[] =
    L"”打开。\n改为用 vossbar 打开吗？（从右键菜单移除 vossbar 时会还给原来的程序）";
inline constexpr wchar_t kExplorerEntriesAdded[] =
    L"已添加到资源管理器右键菜单：右键点击文件或文件夹可选“用 vossbar 加密/解密”，"
    L"双击 .vsb 文件会用 vossbar 打开。";
inline constexpr wchar_t kExplorerEntriesAddedVsbKept[] =
    L"已添加到资源管理器右键菜单：右键点击文件或文件夹可选“用 vossbar 加密/解密”；"
    L".vsb 文件仍用原来的程序打开。";
inline constexpr wchar_t kExplorerEntriesRemoved[] = L"已从资源管理器右键菜单移除 vossbar。";
inline constexpr wchar_t kExplorerEntriesAbsent[] = L"资源管理器右键菜单里没有 vossbar，无需移除。";
// A failure: the text, the key on a line of its own, the reason on the next.
inline constexpr wchar_t kExplorerEntriesAddFailed[] = L"添加到资源管理器右键菜单失败！";
inline constexpr wchar_t kExplorerEntriesRemoveFailed[] = L"从资源管理器右键菜单移除失败！";
inline constexpr wchar_t kRegistryAccessDenied[] =
    L"没有写入注册表的权限（可能是系统策略禁止修改，或这个项是只读的）。";

// Start-up
inline constexpr wchar_t kSystemTooOld[] = L"系统版本小于Windows XP，不支持！";
// A system DLL that does not load from the system folder, or lacks a function; the DLL's
// name (and the function's) follows on a line of its own.
inline constexpr wchar_t kSystemDllUnusable[] = L"系统文件缺失或已损坏，程序无法运行：";

}  // namespace vossbar::texts
