#include "ui/cli_mode.h"

#include <windows.h>

#include "jobs/command_line.h"
#include "jobs/file_facts.h"
#include "jobs/paths.h"
#include "resources/texts.h"
#include "ui/explorer_entries.h"
#include "ui/help_window.h"
#include "ui/job_messages.h"
#include "ui/password_prompt.h"
#include "ui/progress_job.h"
#include "win32/ascii_case.h"
#include "win32/parent_console.h"
#include "win32/secure_wipe.h"

namespace vossbar {
namespace {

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
  return word == u"/?" || EqualsAsciiNoCase(word, u"-h") || EqualsAsciiNoCase(word, u"--help");
}

bool IsWordOfTheCall(std::u16string_view word) {
  for (std::u16string_view known : {u"enc", u"dec", u"des", u"rc4"}) {
    if (EqualsAsciiNoCase(word, known)) return true;
  }
  return false;
}

bool QuietRequested() {
  const DWORD needed = GetEnvironmentVariableW(kQuietVariable, nullptr, 0);
  if (needed == 0) return false;
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(kQuietVariable, value.data(), needed);
  value.resize(length < needed ? length : 0);
  return MeansQuiet(value);
}

// An unattended run's text, for the script's output or its error output.
void WriteToConsole(const std::wstring& line, bool failure) {
  WriteToParentConsole(line, failure ? ConsoleStream::Error : ConsoleStream::Output);
}

// An unattended run carries out its job here: there is no window to keep answering.
JobResult CarryOutUnattended(const FileJob& job, HWND, JobProgress* progress) {
  return CarryOutFileJob(job, progress);
}

bool Exists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One spelling for one file: short names from old programs become the long ones.
std::wstring LongOrAsGiven(const std::wstring& path) {
  const std::wstring full = LongPath(path);
  return full.empty() ? path : full;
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
  for (const std::wstring& path : existing) handed.push_back(LongOrAsGiven(path));
  return true;
}

// One argument alone that is no file to hand to the window: a call for help, or a file that
// is missing. Nothing when it is neither, an invalid call.
std::optional<int> RunLoneArgument(const std::u16string& argument, const MessageSink& sink) {
  if (AsksForHelp(argument)) {
    ShowHelpWindowAlone(GetModuleHandleW(nullptr));
    return kExitSuccess;
  }
  if (argument.empty() || IsWordOfTheCall(argument)) return std::nullopt;
  const std::wstring path = ToWide(argument);
  if (Exists(path)) return std::nullopt;
  sink(MessageRequest{texts::kHandedFileMissing + path, 0, texts::kMessageTitle, nullptr});
  return kExitInvalidCall;
}

// The call's format as the help window shows it, as text.
std::wstring CallFormat() {
  return std::wstring(texts::kHelpFormatLabel) + L"\n" + texts::kHelpCallFormat;
}

// The help as a script reads it.
std::wstring HelpAsText() { return CallFormat() + L"\n" + texts::kHelpNotes; }

// An invalid call; unattended, for someone who reads it later in a log, the call's format
// under it.
std::wstring InvalidCallText(bool unattended) {
  if (!unattended) return texts::kCommandLineInvalid;
  return texts::kCommandLineInvalid + (L"\n" + CallFormat());
}

// The four-argument call, or its refusal; every message goes to `sink`. `unattended`: no
// password is asked for.
int RunCall(const std::vector<std::u16string>& arguments, const MessageSink& sink,
            FileJobRunner runner, bool unattended) {
  auto refuse = [&](const std::wstring& text) {
    sink(MessageRequest{text, 0, texts::kMessageTitle, nullptr});
    return kExitInvalidCall;
  };
  if (arguments.size() != 4) return refuse(InvalidCallText(unattended));
  FileJob job;
  const std::u16string_view action = arguments[0], method = arguments[3];
  if (EqualsAsciiNoCase(action, u"enc")) job.action = JobAction::Encrypt;
  else if (EqualsAsciiNoCase(action, u"dec")) job.action = JobAction::Decrypt;
  else return refuse(InvalidCallText(unattended));
  if (EqualsAsciiNoCase(method, u"des")) job.method = CipherMethod::Des;
  else if (EqualsAsciiNoCase(method, u"rc4")) job.method = CipherMethod::Rc4;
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

std::vector<std::u16string> ArgumentsOf(std::wstring_view commandLine) {
  return SplitCommandLine(std::u16string_view(
      reinterpret_cast<const char16_t*>(commandLine.data()), commandLine.size()));
}

// The file an unattended run's text is about: the first argument that is none of the call's
// words nor a help word, so the input of a well-formed call, the first path of paths alone.
// Empty when there is none, or when it is empty.
std::wstring InputNamed(const std::vector<std::u16string>& arguments) {
  for (const std::u16string& argument : arguments) {
    if (!IsWordOfTheCall(argument) && !AsksForHelp(argument)) return ToWide(argument);
  }
  return {};
}

// An unattended run's text about `input`: "D:\报告.doc：加密成功！…".
std::wstring AboutInput(const std::wstring& input, const std::wstring& text) {
  return input.empty() ? text : input + texts::kFileReasonSeparator + text;
}

}  // namespace

std::optional<std::wstring> HandedPath(const std::wstring& path) {
  if (IsWordOfTheCall(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size())) ||
      !Exists(path)) {
    return std::nullopt;
  }
  return LongOrAsGiven(path);
}

bool MeansQuiet(std::wstring_view value) {
  const std::size_t first = value.find_first_not_of(L" \t");
  if (first == std::wstring_view::npos) return false;
  const std::size_t last = value.find_last_not_of(L" \t");
  return value.substr(first, last - first + 1) == L"1";
}

std::optional<int> RunCommandLine(std::wstring_view commandLine, const MessageSink& sink,
                                  FileJobRunner runner, std::vector<std::wstring>* handedPaths) {
  const std::vector<std::u16string> arguments = ArgumentsOf(commandLine);
  if (arguments.empty()) return std::nullopt;
  if (arguments.size() == 1) {
    if (std::optional<int> done = RunExplorerEntriesWord(arguments[0], sink, true)) return done;
  }
  std::vector<std::wstring> handed;
  if (TakeHandedPaths(arguments, sink, handed)) {
    if (handedPaths) *handedPaths = std::move(handed);
    return std::nullopt;
  }
  if (arguments.size() == 1) {
    if (std::optional<int> told = RunLoneArgument(arguments[0], sink)) return told;
  }
  return RunCall(arguments, sink, runner, false);
}

int RunQuietly(std::wstring_view commandLine, const QuietLineWriter& write, FileJobRunner runner) {
  const std::vector<std::u16string> arguments = ArgumentsOf(commandLine);
  std::vector<std::wstring> told;
  const MessageSink keep = [&told](const MessageRequest& request) {
    told.push_back(request.content);
    return IDOK;
  };
  int exitCode = kExitSuccess;
  std::optional<int> entries;
  if (arguments.size() == 1) entries = RunExplorerEntriesWord(arguments[0], keep, false);
  if (entries) exitCode = *entries;
  else if (arguments.size() == 1 && AsksForHelp(arguments[0])) told.push_back(HelpAsText());
  else exitCode = RunCall(arguments, keep, runner, true);
  // Written once the call has ended, whose end decides the stream.
  const std::wstring input = entries ? std::wstring() : InputNamed(arguments);
  for (const std::wstring& text : told) write(AboutInput(input, text), exitCode != kExitSuccess);
  return exitCode;
}

std::optional<int> RunCommandLine(std::vector<std::wstring>* handedPaths) {
  if (QuietRequested()) return RunQuietly(GetCommandLineW(), WriteToConsole, CarryOutUnattended);
  return RunCommandLine(GetCommandLineW(), ShowMessageBox, RunJobWithProgress, handedPaths);
}

}  // namespace vossbar
