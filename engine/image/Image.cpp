/*
 * Creates zero-filled pixel buffers and checks that an image's buffer matches its stated size.
 */
#include "engine/image/Image.h"

namespace engine {

Image Image::blank(int width, int height, int channels) {
    Image image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    // Unusable sizes keep their fields but get no pixels, so valid() rejects the result.
    if (width > 0 && height > 0 && (channels == 3 || channels == 4)) {
        image.pixels.assign(image.rowBytes() * static_cast<size_t>(height), 0);
    }
    return image;
}

bool Image::valid() const {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
    return pixels.size() == rowBytes() * static_cast<size_t>(height);
}

} // namespace engine
