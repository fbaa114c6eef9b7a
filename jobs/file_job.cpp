#include "jobs/file_job.h"

namespace vossbar {

bool RunFileJob(const FileJob&, HWND, const MessageSink&) { return false; }

}  // namespace vossbar
