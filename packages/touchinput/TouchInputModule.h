#pragma once
// Start-up of the touch-input package: registers its controls with reflection.
//
// Public API (see each header):
//   VirtualInput     the registry of named virtual axes and buttons (register, unregister, read, write)
//   VirtualAxis      one axis (-1..1); VirtualButton one button (held, down/up this frame)
//   TouchButton      UI control: presses virtual button `buttonName` while touched
//   TouchAxisButton  UI control: holds axis `axisName` at `responseValue` while touched
//   TouchJoystick    UI control: thumb stick writing two axes

namespace touchinput {

// TouchButton, TouchAxisButton and TouchJoystick with their settings and methods. Safe to call
// more than once.
void registerTouchInputTypes();

} // namespace touchinput
