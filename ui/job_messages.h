// What the user is told at the end of a file job: the one place where a job's end becomes
// words, for the window and the command line alike.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/batch_job.h"
#include "jobs/file_job.h"
#include "win32/message_box.h"

namespace vossbar {

// Why an original that was to be deleted stays (or that it went), in one sentence.
std::wstring OriginalEndText(OriginalEnd end);

// The question before an encryption deletes its original `name`, or a batch `count` of them:
// that they go only once proven, for good (not to the Recycle Bin), and 是 / 否.
std::wstring DeleteOriginalQuestion(std::wstring_view name);
std::wstring DeleteOriginalsQuestion(std::size_t count);

// The text of how a job of `action` ended: after a success the action's success text and
// the output's full path (and what became of an original to delete), otherwise the message
// of what stopped it.
std::wstring JobResultText(JobAction action, const JobResult& result);

// Tells the result in one message box through `sink`, owned by `owner`; true when the output
// was written.
bool TellJobResult(JobAction action, const JobResult& result, HWND owner,
                   const MessageSink& sink = ShowMessageBox);

// How many files a list in a box names before "…另有 N 个".
inline constexpr std::size_t kListedFiles = 10;

// The lines of `names` a box shows: the first kListedFiles, then "…另有 N 个".
std::wstring ListedNames(const std::vector<std::wstring>& names);

// The one question before a batch replaces existing outputs (`existing`, indices into its
// files): how many, the first of them, and 是 / 否 / 取消.
std::wstring ReplaceOutputsQuestion(const BatchJob& batch, const std::vector<std::size_t>& existing);

// The text at the end of a batch: when every file was written, the count and where they went;
// otherwise the counts (成功 / 失败 / 跳过 / 未处理) and the files that did not succeed, each
// with its reason in the one-file words.
std::wstring BatchResultText(const BatchJob& batch);

// Tells it in one message box; true when every file was written.
bool TellBatchResult(const BatchJob& batch, HWND owner,
                     const MessageSink& sink = ShowMessageBox);

}  // namespace vossbar
