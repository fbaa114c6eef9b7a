#include "ui/main_window.h"

namespace vossbar {

int RunMainWindow(HINSTANCE) { return 0; }

}  // namespace vossbar
