#include "ui/common_controls.h"

#include <commctrl.h>

#include "win32/late_bound_calls.h"

namespace vossbar {

bool RegisterCommonControlClasses(DWORD classes) {
  INITCOMMONCONTROLSEX request = {sizeof request, classes};
  return dyn::InitCommonControlsEx(&request) != FALSE;
}

}  // namespace vossbar
