// The program's skin engine: gives every window of the user-interface thread the look
// of a skin, without the windows' own code knowing.
//
// Attaching installs a window-creation hook on the calling thread. Each window created
// afterwards is subclassed by its class: buttons, check boxes, radio buttons, group boxes
// and progress bars are drawn by the skin; edit boxes get the skin's colours and frame;
// dialogs and the program's own top-level windows get the skin's background and answer
// their children's colour requests. Labels, captions and frames keep the system's painting.
// Behaviour is untouched: every message still reaches the control's own procedure.
#pragma once

#include <cstddef>

#include "skin/skin_palette.h"

namespace vossbar {

// Results of AttachSkin.
inline constexpr int kSkinAttached = 0;
inline constexpr int kSkinUnusable = 1;  // not a readable skin, or a colour value out of range
inline constexpr int kSkinNoData = 3;

// Loads the skin file `data` of `length` bytes, shifts its colours in HSV (hue -180..180,
// saturation and value -100..100; 0, 0, 0 keeps them) and attaches it to the windows
// created on this thread from now on. `password` unlocks a protected skin; skins of
// this format are never protected, so it is not used. On failure nothing changes: the
// windows keep the look they had (the system's, when no skin was attached before).
int AttachSkin(const void* data, std::size_t length, const char* password, int hue,
               int saturation, int value);

// Attaches the skin built into the program with its own colours.
int AttachBuiltinSkin();

// Takes the skin off: the hook goes, skinned windows fall back to the system's look.
void DetachSkin();

// The palette in force, or nullptr when no skin is attached.
const skin::SkinPalette* AttachedPalette();

}  // namespace vossbar
