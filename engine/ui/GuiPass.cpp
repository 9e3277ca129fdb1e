/*
 * Constructing a pass makes it current and destroying it restores the one before, so nested passes
 * must end in reverse order.
 */
#include "engine/ui/GuiPass.h"

namespace engine {
namespace {
GuiPass* g_current = nullptr;
}

GuiPass* GuiPass::current() {
    return g_current;
}

GuiPass::GuiPass(Vector2 screenSize, Pointer pointer, UiDrawList* list)
    : screen_(screenSize), pointer_(pointer), list_(list), previous_(g_current) {
    g_current = this;
}

GuiPass::~GuiPass() {
    g_current = previous_;
}

} // namespace engine
