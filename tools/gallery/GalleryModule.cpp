/*
 * Describes one component to the reflection registry in a single chain, pairing string names with
 * pointers to its fields and handlers. The private keyboard pointer and playing flag are left out.
 */
#include "tools/gallery/GalleryModule.h"

#include "engine/core/Reflection.h"
#include "tools/gallery/GalleryController.h"

namespace gallery {

void registerGalleryTypes() {
    using C = GalleryController;
    // The strings are separate from the C++ names: renaming a member leaves its registered name
    // alone, while changing a string breaks whatever looks it up. promptOpen has a null setter
    // because it is computed from the keyboard's state.
    engine::TypeRegistry::instance()
        .add<C>("GalleryController")
        .field("promptLabel", &C::promptLabel)
        .field("speaker", &C::speaker)
        .field("clipName", &C::clipName)
        .field("rawImage", &C::rawImage)
        .field("spriteImage", &C::spriteImage)
        .field("spriteName", &C::spriteName)
        .field("spriteCaption", &C::spriteCaption)
        .field("soundLabel", &C::soundLabel)
        .field("toggleLabel", &C::toggleLabel)
        .field("sliderLabel", &C::sliderLabel)
        .field("panelArea", &C::panelArea)
        .field("toastText", &C::toastText)
        .field("toggleOn", &C::toggleOn)
        .field("sliderValue", &C::sliderValue)
        .state("panelClicks", &C::panelClicks)
        .property<bool>(
            "promptOpen", [](C& c) { return c.promptOpen(); }, nullptr)
        .method("openPrompt", &C::openPrompt)
        .method("showToast", &C::showToast)
        .method("toggleChanged", &C::toggleChanged)
        .method("sliderChanged", &C::sliderChanged);
}

} // namespace gallery
