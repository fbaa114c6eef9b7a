// COM (CoInitialize) or OLE (OleInitialize, which drag and drop needs) on the calling thread,
// in its single-threaded apartment, for as long as the owner lives. A thread that has COM
// already counts once more, as COM asks. The calls are the late-bound table's entries, read
// when the session starts: kept out of win32/handles.h, which every room includes, so that
// only the rooms that use COM see the table and the OLE headers.
#pragma once

#include <windows.h>

#include "win32/handles.h"
#include "win32/late_bound_calls.h"

namespace vossbar {
namespace calls {

template <auto& Initialize, auto& Uninitialize>
struct Session {
  struct Done {
    bool result;
  };
  static Done Do() { return {SUCCEEDED(Initialize(nullptr))}; }
  static void Undo(const Done& done) {
    if (done.result) Uninitialize();
  }
};

}  // namespace calls

using ComSession = ScopedCall<calls::Session<dyn::CoInitialize, dyn::CoUninitialize>>;
using OleSession = ScopedCall<calls::Session<dyn::OleInitialize, dyn::OleUninitialize>>;

}  // namespace vossbar
