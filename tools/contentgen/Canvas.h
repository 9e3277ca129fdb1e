#pragma once
// A floating-point RGBA picture with anti-aliased shape drawing, for generated textures and sprites.
// Coordinates are pixels from the top-left corner (the order PNG rows come in); pixel (x, y) covers
// [x, x+1) x [y, y+1). Shapes are signed distance functions (negative inside, in pixels), so every
// edge gets one pixel of smooth coverage whatever its shape.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/image/Image.h"

namespace contentgen {

using engine::Color;
using engine::Vector2;

class Canvas {
public:
    using Sdf = std::function<float(float x, float y)>;
    using Paint = std::function<Color(float x, float y)>;

    Canvas(int width, int height, Color fill = Color::clear());

    int width() const { return width_; }
    int height() const { return height_; }
    Color& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Color& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    void fill(Color c);
    // Replaces every pixel with f(x, y, old), x and y at the pixel centre.
    void shade(const std::function<Color(float x, float y, Color old)>& f);
    // Blends c over the pixel with the given coverage (0..1).
    void blend(int x, int y, Color c, float coverage);

    // Draws the inside of an SDF shape, limited to the box [x0, x1) x [y0, y1) for speed.
    void drawSdf(const Sdf& sdf, const Paint& paint, float x0, float y0, float x1, float y1);
    void drawSdf(const Sdf& sdf, Color c, float x0, float y0, float x1, float y1);

    void rect(float x0, float y0, float x1, float y1, Color c, float cornerRadius = 0);
    void rect(float x0, float y0, float x1, float y1, const Paint& paint, float cornerRadius = 0);
    void circle(float cx, float cy, float r, Color c);
    void circle(float cx, float cy, float r, const Paint& paint);
    // A ring of the given thickness centred on radius r; the arc runs from angle a0 to a1 (degrees,
    // clockwise from 12 o'clock), a full ring when a1 - a0 >= 360.
    void ring(float cx, float cy, float r, float thickness, Color c, float a0 = 0, float a1 = 360);
    void line(float x0, float y0, float x1, float y1, float width, Color c);
    void polygon(const std::vector<Vector2>& points, Color c);
    void polygon(const std::vector<Vector2>& points, const Paint& paint);

    // Signed distances, shared with callers that combine shapes.
    static float sdRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r);
    static float sdSegment(float x, float y, float ax, float ay, float bx, float by);
    static float sdPolygon(float x, float y, const std::vector<Vector2>& points);

    // 8-bit image (3 or 4 channels), values clamped.
    engine::Image toImage(bool withAlpha) const;
    // Encodes through the engine's PNG codec; false with `error` set when that fails.
    bool savePng(const std::string& path, bool withAlpha, std::string* error = nullptr) const;

private:
    int width_, height_;
    std::vector<Color> pixels_;
};

} // namespace contentgen
