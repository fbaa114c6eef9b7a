#include "ui/common_controls.h"

#include <commctrl.h>

namespace vossbar {

bool RegisterCommonControlClasses(DWORD classes) {
  INITCOMMONCONTROLSEX request = {sizeof request, classes};
  return InitCommonControlsEx(&request) != FALSE;
}

}  // namespace vossbar
