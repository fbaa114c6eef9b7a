#include "ui/main_window.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "jobs/batch_job.h"
#include "jobs/file_job.h"
#include "jobs/file_facts.h"
#include "jobs/job_progress.h"
#include "resources/texts.h"
#include "ui/chosen_files.h"
#include "ui/clipboard.h"
#include "ui/drop_target.h"
#include "ui/explorer_entries.h"
#include "ui/file_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/gathering.h"
#include "ui/help_window.h"
#include "ui/job_messages.h"
#include "ui/main_window_units.h"
#include "jobs/paths.h"
#include "ui/output_path.h"
#include "ui/password_generator.h"
#include "ui/password_prompt.h"
#include "ui/progress_job.h"
#include "ui/text_measure.h"
#include "ui/unit_model.h"
#include "ui/unit_tooltip.h"
#include "win32/com_session.h"
#include "win32/handles.h"
#include "win32/message_box.h"
#include "win32/secure_wipe.h"
#include "win32/window_text.h"

namespace vossbar {
namespace {

class MainWindow : public UnitWindow {
 public:
  explicit MainWindow(HINSTANCE instance);
  bool Create();

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The input files and folders: chosen, dropped or handed to the program at start. One file
  // is one file's job; several, or a folder, are a batch.
  void TakeInputs(const std::vector<std::wstring>& paths);
  // Takes the paths that copies of the program started a moment later hand over, beside
  // `handed`, until kGatheringMs pass without one.
  void GatherFrom(const std::vector<std::wstring>& handed);

 private:
  bool OnHandedOver(const COPYDATASTRUCT& data);
  void TakeGathered();
  void OnCreated();
  bool OnCommand(int id, UINT code);
  bool OnSetCursor(UINT hitTest);
  void RefreshCursor();
  void OnEscape();
  void OnClose();
  void OnDestroy();

  void OnJobButton(JobAction action);
  bool RunWindowJob(JobAction action);
  bool RunWindowBatch(JobAction action);
  bool CheckWindowJob(const FileJob& job, std::optional<JobEnd>& refused);
  void ReadJobSettings(FileJob& job);
  bool AskBeforeWriting(FileJob& job);
  bool AskToReplace(const FileJob& job);
  bool AskToDecryptByRc4Anyway();
  bool DeletesOriginals(JobAction action) const;
  bool AskToDeleteOriginals(const std::wstring& question);
  bool AskToReplaceOutputs(BatchJob& batch);
  bool TellOutcome(JobAction action, const JobResult& result);
  bool AskToCancelRunningJob();
  template <typename Run>
  void WithUnitsLocked(JobProgress& progress, Run run);
  void TakeInput(const std::wstring& path);
  void TakeBatch(const std::vector<std::wstring>& paths);
  bool Batch() const { return !chosen_.empty(); }
  void Tell(const wchar_t* text, int unitToChange = 0);
  void ChooseInput();
  void ChooseOutput();
  void SetPath(int box, const std::wstring& path);
  void ShowPathEnd(int box);
  void GeneratePasswordClicked();
  void ShowPasswordClicked();

  HINSTANCE instance_;
  FileDialogUnit inputDialog_;   // 文件
  FileDialogUnit outputDialog_;  // 输出文件
  ComPtr<DropTarget> drop_;      // 拖放
  HelpWindow help_;
  UnitTooltip fileNameTip_;      // the whole input path, which 文件名 may be too narrow for
  std::wstring proposedOutput_;  // what 加密后文件名 was last filled with by the program
  // Several files and folders chosen: the batch's inputs; 加密后文件名 then holds its output
  // folder. Empty: one file, whose path is in 文件名.
  std::vector<std::wstring> chosen_;
  // An existing file that the save dialog has asked about already: not asked about again
  // until a job has replaced it.
  std::wstring confirmedOutput_;
  // From a click on 加密 or 解密 to the end of the job's outcome box: a close meanwhile
  // waits for that end, so no box of the job goes before it has been seen.
  bool jobUnderWay_ = false;
  JobProgress* runningJob_ = nullptr;  // while the job itself runs
  bool closeRequested_ = false;
  // Started with paths: what it has gathered so far and when it last took some.
  bool gathering_ = false;
  std::vector<std::wstring> gathered_;
  DWORD lastGathered_ = 0;
};

// Posted to itself once another copy's paths are in: they are taken after the copy has its
// answer, so that no box of the window keeps that copy waiting.
constexpr UINT kTakeGatheredMessage = WM_APP + 1;

// Whether the output names the input itself, by any spelling: a job over its own input.
bool OutputIsInput(const FileJob& job) {
  const std::optional<FileIdentity> input = IdentityOf(job.inputPath);
  return input && input == IdentityOf(job.outputPath);
}

// The files a prepared batch is still to carry out.
std::size_t PendingFiles(const BatchJob& batch) {
  return static_cast<std::size_t>(std::count_if(batch.files.begin(), batch.files.end(), [](const BatchFile& file) {
    return file.state == BatchFileState::Pending;
  }));
}

MainWindow::MainWindow(HINSTANCE instance)
    : UnitWindow(MainWindowSpec(), MainWindowUnits()), instance_(instance) {
  // The dialog units at start; the handlers fill in the rest before opening them.
  inputDialog_.fileMustExist = true;
  inputDialog_.folderMustExist = true;
  inputDialog_.askBeforeOverwriting = true;
  outputDialog_.defaultExtension = texts::kEncryptedDefaultExtension;
  outputDialog_.askBeforeOverwriting = true;
}

bool MainWindow::Create() {
  HWND window = CreateHidden(instance_, nullptr);
  if (!window) return false;
  // The start-up handler may have closed the window already.
  if (IsWindow(window)) window_.Show();
  return true;
}

std::optional<LRESULT> MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreated();
      return 0;
    case WM_COMMAND:
      if (OnCommand(LOWORD(wParam), HIWORD(wParam))) return 0;
      break;
    case WM_SETCURSOR:
      if (OnSetCursor(LOWORD(lParam))) return TRUE;
      break;
    case WM_INITMENUPOPUP:
      if (HIWORD(lParam)) ShowExplorerMenuState(reinterpret_cast<HMENU>(wParam));
      break;
    case WM_SYSCOMMAND:
      if (RunExplorerMenuCommand(static_cast<UINT>(wParam & 0xFFF0), window_.hwnd(), ShowMessageBox)) {
        return 0;
      }
      break;
    case WM_COPYDATA:
      return OnHandedOver(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
    case kTakeGatheredMessage:
      TakeGathered();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  return std::nullopt;
}

// The version check and command-line mode have run before the window was made: what the
// window starts is the drop target.
void MainWindow::OnCreated() {
  drop_ = ComPtr<DropTarget>(DropTarget::Create(
      [this](const std::vector<std::wstring>& paths) { TakeInputs(paths); }));
  drop_->Register(window_.hwnd());
  fileNameTip_.Attach(window_.Unit(kFileNameId));
  AddExplorerMenuItems(GetSystemMenu(window_.hwnd(), FALSE));
}

// False for a command of no unit other than Esc: it goes on to the shared handling.
bool MainWindow::OnCommand(int id, UINT code) {
  if (id == IDCANCEL) {
    OnEscape();
    return true;
  }
  if (!window_.Unit(id)) return false;
  // A path box shows the end of its path, the file's name, whenever the user is not in it.
  if (code == EN_KILLFOCUS && (id == kFileNameId || id == kOutputNameId)) ShowPathEnd(id);
  if (code != BN_CLICKED) return true;
  switch (id) {
    case kEncryptId: OnJobButton(JobAction::Encrypt); break;
    case kDecryptId: OnJobButton(JobAction::Decrypt); break;
    case kChooseFileId: ChooseInput(); break;
    case kChooseOutputId: ChooseOutput(); break;
    case kGenerateId: GeneratePasswordClicked(); break;
    case kShowPasswordId: ShowPasswordClicked(); break;
    case kHelpButtonId: help_.Open(instance_, window_.hwnd()); break;
  }
  return true;
}

// The window is busy, not gone: over its units the wait cursor shows while a job runs.
bool MainWindow::OnSetCursor(UINT hitTest) {
  if (!runningJob_ || hitTest != HTCLIENT) return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return true;
}

// The cursor the window wants now, without waiting for the mouse to move: the system asks
// for it (WM_SETCURSOR) only then.
void MainWindow::RefreshCursor() {
  POINT at;
  if (!GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  if (under != window_.hwnd() && !IsChild(window_.hwnd(), under)) return;
  const auto hitTest = static_cast<UINT>(SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hitTest, WM_MOUSEMOVE));
}

// Esc during a job stops the job and keeps the window with all that was typed into it.
void MainWindow::OnEscape() {
  if (!jobUnderWay_) {
    OnClose();
    return;
  }
  if (runningJob_) runningJob_->Cancel();
}

// A running job is cancelled first, when the user says so; the window goes once the job has
// ended and been told.
void MainWindow::OnClose() {
  if (!jobUnderWay_) {
    DestroyWindow(window_.hwnd());
    return;
  }
  if (runningJob_ && !AskToCancelRunningJob()) return;
  closeRequested_ = true;
  if (runningJob_) runningJob_->Cancel();
}

// 否 is the default: a stray Enter keeps a long job that has come far.
bool MainWindow::AskToCancelRunningJob() {
  return ShowMessageBox({texts::kCancelJobToClose, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                         texts::kMessageTitle, window_.hwnd()}) == IDYES;
}

void MainWindow::OnDestroy() {
  if (drop_) drop_->Revoke();
  drop_.reset();
  PostQuitMessage(0);
}

void MainWindow::OnJobButton(JobAction action) {
  if (jobUnderWay_) return;  // one job at a time, whatever reaches a locked button
  jobUnderWay_ = true;
  const bool written = Batch() ? RunWindowBatch(action) : RunWindowJob(action);
  jobUnderWay_ = false;
  if (closeRequested_ || (written && window_.IsSelected(kExitAfterRunId))) {
    DestroyWindow(window_.hwnd());
  }
}

// A job from the window: its checks, the questions before anything is written, the job and
// its outcome. True when the output was written.
bool MainWindow::RunWindowJob(JobAction action) {
  FileJob job;
  job.action = action;
  job.inputPath = window_.Text(kFileNameId);
  job.outputPath = window_.Text(kOutputNameId);
  ReadJobSettings(job);
  WipeOnExit<std::wstring> wipePassword(job.password);

  if (job.inputPath.empty()) {
    Tell(texts::kChooseFileFirst, kChooseFileId);
    return false;
  }
  if (job.outputPath.empty()) {
    Tell(texts::kChooseOutputFirst, kOutputNameId);
    return false;
  }
  // Refusals come before any question: nobody is asked to retype a password for a job
  // that cannot run.
  std::optional<JobEnd> refused;
  if (!CheckWindowJob(job, refused)) return false;
  // The user is never locked out of a file: an RC4 file can pass the DES check.
  if (refused == JobEnd::EncryptedByDes) {
    if (!AskToDecryptByRc4Anyway()) return false;
    job.rc4EvenIfDesFile = true;
    if (!CheckWindowJob(job, refused)) return false;
  }
  if (refused) return TellOutcome(action, {*refused});
  if (!AskBeforeWriting(job)) return false;
  if (DeletesOriginals(action) && !OutputIsInput(job)) {
    if (!AskToDeleteOriginals(DeleteOriginalQuestion(NameOf(job.inputPath)))) return false;
    job.deleteOriginal = true;
  }
  JobResult result;
  JobProgress progress;
  WithUnitsLocked(progress, [&] { result = RunJobWithProgress(job, window_.hwnd(), &progress); });
  // Wiped as soon as the job has ended: the outcome may stay on the screen a long time.
  SecureWipe(job.password);
  if (result.written() && job.outputPath == confirmedOutput_) confirmedOutput_.clear();
  return TellOutcome(action, result);
}

// The job's checks, into `refused`, made off the window's thread as the job is: an output
// that another program holds is tried for a moment, and the window answers meanwhile. False
// when Esc (which is told) or a close has cancelled the job meanwhile.
bool MainWindow::CheckWindowJob(const FileJob& job, std::optional<JobEnd>& refused) {
  JobProgress checking;
  WithUnitsLocked(checking, [&] { refused = CheckFileJobOnWorker(job, checking); });
  if (closeRequested_) return false;
  if (checking.Cancelled()) {
    Tell(texts::kJobCancelled);
    return false;
  }
  return true;
}

// The unit the user has to change after a job that ended as `end`; 0 for none.
int UnitToChange(JobEnd end) {
  switch (end) {
    case JobEnd::EmptyPassword:
    case JobEnd::PasswordUnusable:
    case JobEnd::NoChineseCodePage:
    case JobEnd::NoDesFile:
      return kPasswordId;
    case JobEnd::EncryptedByDes:
      return kDesId;
    case JobEnd::InputTooLarge:  // beyond what DES holds: RC4 takes any size
      return kRc4Id;
    case JobEnd::NoOutput:
    case JobEnd::OutputIsFolder:
    case JobEnd::OutputFolderMissing:
    case JobEnd::OutputReadOnly:
    case JobEnd::OutputHeld:
    case JobEnd::DiskFull:
    case JobEnd::OutputTooLargeForVolume:
      return kOutputNameId;
    default:
      return 0;
  }
}

// The unit to change after a batch: the one that its failed files' ends all point at, as
// after the same failure of one file; 0 when they point at none or at several.
int UnitToChange(const BatchJob& batch) {
  int unit = 0;
  for (const BatchFile& file : batch.files) {
    if (file.state != BatchFileState::Failed) continue;
    const int fileUnit = UnitToChange(file.end);
    if (fileUnit == 0 || (unit != 0 && fileUnit != unit)) return 0;
    unit = fileUnit;
  }
  return unit;
}

// Tells how the job ended and leaves the keyboard where the user has to change something.
bool MainWindow::TellOutcome(JobAction action, const JobResult& result) {
  const bool written = TellJobResult(action, result, window_.hwnd());
  if (const int unit = UnitToChange(result.end)) window_.FocusUnit(unit);
  return written;
}

// The password and the method, as the window has them.
void MainWindow::ReadJobSettings(FileJob& job) {
  // Read in place: a temporary string would keep a short password's characters.
  ReadWindowText(window_.Unit(kPasswordId), job.password);
  // The window starts with DES chosen, and one of the two stays chosen.
  job.method = window_.IsSelected(kRc4Id) ? CipherMethod::Rc4 : CipherMethod::Des;
}

// A batch from the window: the checks that hold for all its files, the password once more,
// its list made and every file checked, the one replace question, the batch and its summary.
// True when every file was written.
bool MainWindow::RunWindowBatch(JobAction action) {
  BatchJob batch;
  batch.job.action = action;
  batch.outputFolder = window_.Text(kOutputNameId);
  ReadJobSettings(batch.job);
  WipeOnExit<std::wstring> wipePassword(batch.job.password);
  // What would refuse every file is told once, as for one file.
  if (std::optional<JobEnd> refused = CheckPassword(batch.job)) return TellOutcome(action, {*refused});
  if (!batch.outputFolder.empty() && !IsFolder(batch.outputFolder)) {
    Tell(texts::kChosenOutputFolderMissing, kOutputNameId);
    return false;
  }
  if (action == JobAction::Encrypt && !window_.IsSelected(kShowPasswordId) &&
      !ConfirmPassword(texts::kEncrypt, batch.job.password, window_.hwnd())) {
    return false;
  }
  if (closeRequested_) return false;
  bool listed = false;
  {
    JobProgress listing;
    WithUnitsLocked(listing, [&] {
      listed = PrepareBatchWithProgress(batch, chosen_, window_.hwnd(), listing);
    });
  }
  if (closeRequested_) return false;
  if (!listed) {
    Tell(texts::kJobCancelled);
    return false;
  }
  if (!AskToReplaceOutputs(batch) || closeRequested_) return false;
  if (DeletesOriginals(action)) {
    if (const std::size_t count = PendingFiles(batch)) {
      if (!AskToDeleteOriginals(DeleteOriginalsQuestion(count))) return false;
      batch.job.deleteOriginal = true;
    }
  }
  JobProgress progress;
  WithUnitsLocked(progress, [&] { RunBatchWithProgress(batch, window_.hwnd(), progress); });
  SecureWipe(batch.job.password);
  const bool written = TellBatchResult(batch, window_.hwnd());
  if (const int unit = UnitToChange(batch)) window_.FocusUnit(unit);
  return written;
}

// One question for all the outputs that exist: 是 replaces them, 否 keeps them and skips
// their files, 取消 runs nothing. False when nothing is to run.
bool MainWindow::AskToReplaceOutputs(BatchJob& batch) {
  const std::vector<std::size_t> existing = ExistingOutputs(batch);
  if (existing.empty()) return true;
  const int answer = ShowMessageBox({ReplaceOutputsQuestion(batch, existing),
                                     MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
                                     texts::kMessageTitle, window_.hwnd()});
  if (answer == IDYES) return true;
  if (answer != IDNO) return false;
  for (std::size_t i : existing) batch.files[i].state = BatchFileState::KeptByChoice;
  return true;
}

// The questions before a window job writes: the password once more where it could not be
// seen, and whether an existing file may be replaced. False when the job is not to run.
bool MainWindow::AskBeforeWriting(FileJob& job) {
  if (job.action == JobAction::Encrypt && !window_.IsSelected(kShowPasswordId) &&
      !ConfirmPassword(texts::kEncrypt, job.password, window_.hwnd())) {
    window_.FocusUnit(kPasswordId);
    return false;
  }
  if (closeRequested_) return false;
  const bool asked = job.outputPath == confirmedOutput_;
  if (!asked && QueryFullFileSize(job.outputPath) && !AskToReplace(job)) return false;
  return !closeRequested_;
}

// An RC4 decryption over its own input says what is at stake: under a wrong password the
// encrypted file itself becomes bytes that nobody can read.
bool MainWindow::AskToReplace(const FileJob& job) {
  const bool uncheckedOverInput =
      job.action == JobAction::Decrypt && job.method == CipherMethod::Rc4 && OutputIsInput(job);
  const std::wstring question =
      texts::kReplaceQuestionBefore + std::wstring(NameOf(job.outputPath)) +
      (uncheckedOverInput ? texts::kReplaceInputUncheckedAfter : texts::kReplaceQuestionAfter);
  return ShowMessageBox({question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                         texts::kMessageTitle, window_.hwnd()}) == IDYES;
}

// Whether the job is to delete its originals: only an encryption, and only when the user
// ticked it in this run of the program.
bool MainWindow::DeletesOriginals(JobAction action) const {
  return action == JobAction::Encrypt && window_.IsSelected(kDeleteOriginalId);
}

// The last question before a job that deletes files, 否 the default. 否 runs nothing and
// leaves the keyboard on the check box, to clear it.
bool MainWindow::AskToDeleteOriginals(const std::wstring& question) {
  const bool yes = ShowMessageBox({question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                                   texts::kMessageTitle, window_.hwnd()}) == IDYES;
  if (!yes) window_.FocusUnit(kDeleteOriginalId);
  return yes && !closeRequested_;
}

bool MainWindow::AskToDecryptByRc4Anyway() {
  return ShowMessageBox({texts::kDecryptByRc4Anyway, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                         texts::kMessageTitle, window_.hwnd()}) == IDYES;
}

void MainWindow::Tell(const wchar_t* text, int unitToChange) {
  ShowMessageBox({text, 0, texts::kMessageTitle, window_.hwnd()});
  if (unitToChange) window_.FocusUnit(unitToChange);
}

// The job runs on a worker thread; meanwhile the window answers, but takes nothing that
// would start or change a job, and Esc or a close cancels `progress`.
template <typename Run>
void MainWindow::WithUnitsLocked(JobProgress& progress, Run run) {
  runningJob_ = &progress;
  RefreshCursor();
  window_.LockJobUnits(true);
  if (drop_) drop_->Accept(false);
  run();
  if (drop_) drop_->Accept(true);
  window_.LockJobUnits(false);
  runningJob_ = nullptr;
  RefreshCursor();
}

// Where a dialog for the chosen files starts: in a chosen folder itself, or in the folder of a
// chosen file. Empty for no path: where the system chooses.
std::wstring StartFolderFor(const std::wstring& chosen) {
  if (chosen.empty()) return {};
  return IsFolder(chosen) ? chosen : FolderOf(chosen);
}

// The dialog opens where the chosen file is, or the batch's first chosen path, with no name
// in it: the user is choosing anew.
void MainWindow::ChooseInput() {
  inputDialog_.fileName.clear();
  inputDialog_.startFolder = StartFolderFor(Batch() ? chosen_.front() : window_.Text(kFileNameId));
  inputDialog_.type = FileDialogUnit::Open;
  inputDialog_.filter = texts::kFileDialogFilter;
  inputDialog_.filterIndex = 1;  // all files: what is picked here is usually not encrypted yet
  inputDialog_.multiSelect = true;
  switch (OpenFileDialog(inputDialog_, window_.hwnd())) {
    case FileDialogEnd::Chosen: TakeInputs(inputDialog_.fileNames); break;
    case FileDialogEnd::TooManyFiles: Tell(texts::kTooManyFilesChosen); break;
    case FileDialogEnd::Cancelled: break;
  }
}

// The output of an encrypted input is most likely its decryption: no .vsb is added to the
// typed name then, and the dialog shows all files.
void MainWindow::ChooseOutput() {
  if (Batch()) {
    std::wstring folder = window_.Text(kOutputNameId);
    // Empty, the outputs go beside the inputs: the chooser opens where the first one is.
    if (folder.empty()) folder = StartFolderFor(chosen_.front());
    if (ChooseFolder(window_.hwnd(), texts::kChooseOutputFolder, folder)) SetPath(kOutputNameId, folder);
    return;
  }
  const bool decrypting = HasEncryptedExtension(NameOf(window_.Text(kFileNameId)));
  outputDialog_.type = FileDialogUnit::Save;
  outputDialog_.filter = texts::kFileDialogFilter;
  outputDialog_.filterIndex = decrypting ? 1 : 0;
  outputDialog_.defaultExtension = decrypting ? L"" : texts::kEncryptedDefaultExtension;
  outputDialog_.fileName = window_.Text(kOutputNameId);
  if (OpenFileDialog(outputDialog_, window_.hwnd()) == FileDialogEnd::Chosen) {
    SetPath(kOutputNameId, outputDialog_.fileName);
    // The dialog asks before it returns a file that exists (askBeforeOverwriting).
    const bool exists = QueryFullFileSize(outputDialog_.fileName).has_value();
    confirmedOutput_ = exists ? outputDialog_.fileName : std::wstring();
  }
}

void MainWindow::TakeInputs(const std::vector<std::wstring>& paths) {
  if (paths.empty()) return;
  if (paths.size() > 1 || IsFolder(paths.front())) {
    TakeBatch(paths);
    return;
  }
  if (Batch()) {
    // Back to one file: the output box holds the batch's folder, which is no output file.
    chosen_.clear();
    window_.SetText(kOutputNameId, L"");
  }
  TakeInput(paths.front());
}

void MainWindow::GatherFrom(const std::vector<std::wstring>& handed) {
  gathering_ = true;
  gathered_ = handed;
  lastGathered_ = GetTickCount();
}

// A window busy with a job, or with a dialog of its own, takes nothing: the copy opens its own.
bool MainWindow::OnHandedOver(const COPYDATASTRUCT& data) {
  if (gathering_ && GetTickCount() - lastGathered_ > kGatheringMs) gathering_ = false;
  if (!gathering_ || jobUnderWay_ || runningJob_ || !IsWindowEnabled(window_.hwnd())) return false;
  const std::optional<std::vector<std::wstring>> paths = HandedOverPaths(data);
  if (!paths || paths->empty()) return false;
  for (const std::wstring& path : *paths) {
    if (std::find(gathered_.begin(), gathered_.end(), path) == gathered_.end()) {
      gathered_.push_back(path);
    }
  }
  lastGathered_ = GetTickCount();
  PostMessageW(window_.hwnd(), kTakeGatheredMessage, 0, 0);
  return true;
}

void MainWindow::TakeGathered() { TakeInputs(gathered_); }

void MainWindow::TakeBatch(const std::vector<std::wstring>& paths) {
  const bool folderAmong = std::any_of(paths.begin(), paths.end(), IsFolder);
  // The output box held one file's output: a batch's is a folder, empty beside each input.
  if (!Batch()) {
    window_.SetText(kOutputNameId, L"");
    proposedOutput_.clear();
    confirmedOutput_.clear();
  }
  chosen_ = paths;
  HWND box = window_.Unit(kFileNameId);
  const DWORD margins = static_cast<DWORD>(SendMessageW(box, EM_GETMARGINS, 0, 0));
  const TextMeasure measure(box, LOWORD(margins) + HIWORD(margins) + 2);
  window_.SetText(kFileNameId, ChosenFilesText(paths, folderAmong, [&](const std::wstring& text) {
                    return measure.Fits(text);
                  }));
  fileNameTip_.SetText(ChosenFilesTip(paths));
}

void MainWindow::TakeInput(const std::wstring& path) {
  if (path.empty()) return;
  SetPath(kFileNameId, path);
  fileNameTip_.SetText(path);
  const std::wstring output = window_.Text(kOutputNameId);
  if (!output.empty() && output != proposedOutput_) return;  // the user's own choice stays
  const std::wstring proposal = ProposeOutputPath(path);
  if (proposal.empty()) return;
  SetPath(kOutputNameId, proposal);
  proposedOutput_ = proposal;
}

void MainWindow::SetPath(int box, const std::wstring& path) {
  window_.SetText(box, path);
  ShowPathEnd(box);
}

// The caret at the end scrolls the box there; the user's place in a box being edited stays.
// A batch's line fits its box and starts with the count, which stays in view.
void MainWindow::ShowPathEnd(int box) {
  HWND edit = window_.Unit(box);
  if (!edit || GetFocus() == edit) return;
  const int length = box == kFileNameId && Batch() ? 0 : GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, length, length);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

// The password is shown as well as copied: the message asks the user to remember it.
void MainWindow::GeneratePasswordClicked() {
  const std::optional<int> length = ParsePasswordLength(window_.Text(kLengthId));
  if (!length) {
    Tell(texts::kPasswordLengthRange, kLengthId);
    return;
  }
  std::optional<std::wstring> password = GeneratePassword(*length);
  if (!password) return;
  bool copied = false;
  {
    WipeOnExit<std::wstring> wipePassword(*password);
    window_.SetText(kPasswordId, *password);
    copied = SetClipboardText(*password);
  }
  window_.SetSelected(kShowPasswordId, true);
  ShowPasswordClicked();
  // Only claim the copy when it happened; the password is in 密码 either way.
  if (copied) {
    ShowMessageBox({texts::kPasswordGenerated, MB_ICONINFORMATION, texts::kMessageTitle, window_.hwnd()});
  } else {
    ShowMessageBox({texts::kRememberPassword, MB_ICONWARNING, texts::kMessageTitle, window_.hwnd()});
  }
}

// Follows 可视密码, whoever changed it.
void MainWindow::ShowPasswordClicked() {
  HWND password = window_.Unit(kPasswordId);
  const bool visible = window_.IsSelected(kShowPasswordId);
  SendMessageW(password, EM_SETPASSWORDCHAR, visible ? 0 : L'*', 0);
  InvalidateRect(password, nullptr, TRUE);
}

}  // namespace

int RunMainWindow(HINSTANCE instance, const std::vector<std::wstring>& handedPaths) {
  std::optional<GatheringTurn> turn;
  if (!handedPaths.empty()) {
    turn.emplace();
    if (HandToGatheringWindow(handedPaths)) return 0;
  }
  OleSession ole;  // drag and drop
  MainWindow window(instance);
  if (!window.Create()) {
    ShowMessageBox({texts::kMainWindowFailed, MB_ICONERROR});
    return -1;
  }
  window.TakeInputs(handedPaths);
  if (turn) {
    window.GatherFrom(handedPaths);
    turn->Release();
  }
  return RunMessageLoop();
}

}  // namespace vossbar
