// The window classes of the common controls (progress bars, tooltips) exist only once they
// are asked for; the one place that asks.
#pragma once

#include <windows.h>

namespace vossbar {

// `classes`: ICC_* flags. False when the classes could not be registered.
bool RegisterCommonControlClasses(DWORD classes);

}  // namespace vossbar
