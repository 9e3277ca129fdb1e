#pragma once
// Registers the UI gallery's component with the reflection registry; call it from the app's one
// registration function. Safe to call repeatedly.

namespace gallery {

void registerGalleryTypes();

} // namespace gallery
