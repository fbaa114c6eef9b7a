// The program's skin engine: gives every window of the user-interface thread the look
// of the built-in skin.
//
// Attaching installs a window-creation hook on the calling thread. Each window created
// afterwards is subclassed by its class: buttons, check boxes, radio buttons, group boxes
// and progress bars are drawn by the skin; edit boxes get the skin's frame. The dialogs of
// the system (message boxes, file dialogs, the password prompt) get the skin's background
// and its colours for their controls; the program's own windows give their units colours
// themselves, from the attached palette. Labels, captions and frames keep their painting.
// Behaviour is untouched: every message still reaches the control's own procedure.
#pragma once

#include "skin/skin_palette.h"

namespace vossbar {

// Attaches the skin built into the program to the windows created on this thread from now
// on; false when it cannot be, and the windows keep the system's look.
bool AttachBuiltinSkin();

// The palette in force, or nullptr when no skin is attached.
const skin::SkinPalette* AttachedPalette();

}  // namespace vossbar
