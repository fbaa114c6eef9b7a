#include "ui/cli_mode.h"

#include <windows.h>

#include "jobs/command_line.h"
#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "resources/texts.h"
#include "ui/help_window.h"
#include "ui/job_messages.h"
#include "ui/password_prompt.h"
#include "ui/progress_job.h"
#include "win32/ascii_case.h"
#include "win32/parent_console.h"
#include "win32/secure_wipe.h"

namespace vossbar {
namespace {

bool EqualsIgnoringCase(std::u16string_view word, std::u16string_view expected) {
  return EqualsAsciiNoCase(word, expected);
}

std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The password from kPasswordVariable, when it is set (possibly to nothing). The variable
// is removed from this process's environment once read.
bool PasswordFromEnvironment(std::wstring& password) {
  SetLastError(ERROR_SUCCESS);
  const DWORD needed = GetEnvironmentVariableW(kPasswordVariable, nullptr, 0);
  if (needed == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
  password.assign(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(kPasswordVariable, password.data(), needed);
  password.resize(length < needed ? length : 0);
  // Removing a variable leaves its characters behind in the environment's memory; a value
  // of the same length is written over them in place first.
  if (length > 0 && length < needed) {
    SetEnvironmentVariableW(kPasswordVariable, std::wstring(length, L' ').c_str());
  }
  SetEnvironmentVariableW(kPasswordVariable, nullptr);
  return true;
}

// The words that ask for the call's format instead of a job.
bool AsksForHelp(std::u16string_view word) {
  return word == u"/?" || EqualsIgnoringCase(word, u"-h") || EqualsIgnoringCase(word, u"--help");
}

bool IsWordOfTheCall(std::u16string_view word) {
  for (std::u16string_view known : {u"enc", u"dec", u"des", u"rc4"}) {
    if (EqualsIgnoringCase(word, known)) return true;
  }
  return false;
}

bool QuietRequested() {
  wchar_t value[4];
  return GetEnvironmentVariableW(kQuietVariable, value, 4) == 1 && value[0] == L'1';
}

// An unattended run's sink: each message a line of text for the script.
int WriteToConsole(const MessageRequest& request) {
  WriteToParentConsole(request.content);
  return IDOK;
}

// An unattended run carries out its job here: there is no window to keep answering.
JobResult CarryOutUnattended(const FileJob& job, HWND, JobProgress* progress) {
  return CarryOutFileJob(job, progress);
}

bool Exists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Arguments that are paths alone, as Explorer hands them over: those that exist go to
// `handed` in full, those that do not are told in one box. False when they are no such
// paths: one of them is a word of the call or asks for help, or none names anything.
bool TakeHandedPaths(const std::vector<std::u16string>& arguments, const MessageSink& sink,
                     std::vector<std::wstring>& handed) {
  std::vector<std::wstring> existing, missing;
  for (const std::u16string& argument : arguments) {
    if (IsWordOfTheCall(argument) || AsksForHelp(argument)) return false;
    std::wstring path = ToWide(argument);
    (Exists(path) ? existing : missing).push_back(std::move(path));
  }
  if (existing.empty()) return false;
  if (!missing.empty()) {
    sink(MessageRequest{texts::kPathsMissing + std::wstring(L"\n") + ListedNames(missing), 0,
                        texts::kMessageTitle, nullptr});
  }
  handed.clear();
  for (const std::wstring& path : existing) {
    const std::wstring full = FullPath(path);
    handed.push_back(full.empty() ? path : full);
  }
  return true;
}

// One argument alone that is no file to hand to the window: a call for help, or a file that
// is missing. Nothing when it is neither, an invalid call.
std::optional<int> RunLoneArgument(const std::u16string& argument, const MessageSink& sink,
                                   bool unattended) {
  if (AsksForHelp(argument)) {
    if (unattended) {
      sink(MessageRequest{std::wstring(texts::kHelpFormatLabel) + L"\n" +
                              texts::kHelpCallFormat + L"\n" + texts::kHelpNotes,
                          0, texts::kMessageTitle, nullptr});
    } else {
      ShowHelpWindowAlone(GetModuleHandleW(nullptr));
    }
    return kExitSuccess;
  }
  if (argument.empty() || IsWordOfTheCall(argument)) return std::nullopt;
  const std::wstring path = ToWide(argument);
  if (Exists(path)) return std::nullopt;
  sink(MessageRequest{texts::kHandedFileMissing + path, 0, texts::kMessageTitle, nullptr});
  return kExitInvalidCall;
}

}  // namespace

std::optional<int> RunCommandLine(std::wstring_view commandLine, const MessageSink& sink,
                                  FileJobRunner runner, std::vector<std::wstring>* handedPaths,
                                  bool unattended) {
  const std::u16string_view line(reinterpret_cast<const char16_t*>(commandLine.data()),
                                 commandLine.size());
  const std::vector<std::u16string> arguments = SplitCommandLine(line);
  if (arguments.empty()) return std::nullopt;
  std::vector<std::wstring> handed;
  if (TakeHandedPaths(arguments, sink, handed)) {
    if (handedPaths) *handedPaths = std::move(handed);
    return std::nullopt;
  }
  if (arguments.size() == 1) {
    if (std::optional<int> told = RunLoneArgument(arguments[0], sink, unattended)) return told;
  }

  auto refuse = [&](const wchar_t* text) {
    sink(MessageRequest{text, 0, texts::kMessageTitle, nullptr});
    return kExitInvalidCall;
  };
  if (arguments.size() != 4) return refuse(texts::kCommandLineInvalid);
  FileJob job;
  if (EqualsIgnoringCase(arguments[0], u"enc")) job.action = JobAction::Encrypt;
  else if (EqualsIgnoringCase(arguments[0], u"dec")) job.action = JobAction::Decrypt;
  else return refuse(texts::kCommandLineInvalid);
  if (EqualsIgnoringCase(arguments[3], u"des")) job.method = CipherMethod::Des;
  else if (EqualsIgnoringCase(arguments[3], u"rc4")) job.method = CipherMethod::Rc4;
  else return refuse(texts::kCommandLineMethodInvalid);
  job.inputPath = ToWide(arguments[1]);
  job.outputPath = ToWide(arguments[2]);

  // The typed password is wiped as soon as the job has ended, before its outcome is shown:
  // the box may stay on the screen a long time.
  auto run = [&] {
    const JobResult result = runner(job, nullptr, nullptr);
    SecureWipe(job.password);
    return TellJobResult(job.action, result, nullptr, sink) ? kExitSuccess : kExitJobFailed;
  };

  // An input that the job will refuse anyway is told without asking for a password first.
  if (CheckInputSize(job)) return run();

  WipeOnExit<std::wstring> wipePassword(job.password);
  if (PasswordFromEnvironment(job.password)) return run();
  if (unattended) return refuse(texts::kPasswordVariableMissing);
  const bool encrypt = job.action == JobAction::Encrypt;
  const wchar_t* title = encrypt ? texts::kEncrypt : texts::kDecrypt;
  if (!PromptForPassword(title, job.password)) return kExitJobFailed;
  // An empty password is refused by the job itself; asking for it twice would not help.
  if (encrypt && !job.password.empty() && !ConfirmPassword(title, job.password, nullptr, sink)) {
    return kExitJobFailed;
  }
  return run();
}

std::optional<int> RunCommandLine(std::vector<std::wstring>* handedPaths) {
  if (QuietRequested()) {
    return RunCommandLine(GetCommandLineW(), WriteToConsole, CarryOutUnattended, handedPaths,
                          true);
  }
  return RunCommandLine(GetCommandLineW(), ShowMessageBox, RunJobWithProgress, handedPaths);
}

}  // namespace vossbar
