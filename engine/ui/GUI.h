#pragma once
// Immediate-mode panels for components' onGUI (debug viewers, quick tools). Rectangles are screen
// pixels with y down from the top. Called outside onGUI they draw nothing and report no clicks.

#include <string>

#include "engine/core/Math.h"

namespace engine::GUI {

// Text (rich-text markup allowed) from the top-left of the rectangle, wrapped at its width.
void Label(Rect position, const std::string& text, int fontSize = 14, Color color = Color::white());
// A dark panel with its text centred along the top.
void Box(Rect position, const std::string& text);
// A push button; true in the frame the pointer is released over it after pressing it. Headless
// runs answer the same way from the scripted pointer.
bool Button(Rect position, const std::string& text);

} // namespace engine::GUI
