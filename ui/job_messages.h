// What the user is told at the end of a file job: the one place where a job's end becomes
// words, for the window and the command line alike.
#pragma once

#include <windows.h>

#include <string>

#include "jobs/file_job.h"
#include "win32/message_box.h"

namespace vossbar {

// The text of how a job of `action` ended: after a success the action's success text and
// the output's full path, otherwise the message of what stopped it.
std::wstring JobResultText(JobAction action, const JobResult& result);

// Tells the result in one message box through `sink`, owned by `owner`; true when the output
// was written.
bool TellJobResult(JobAction action, const JobResult& result, HWND owner,
                   const MessageSink& sink = ShowMessageBox);

}  // namespace vossbar
