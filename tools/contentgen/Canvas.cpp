/*
 * Draws each shape through one loop, drawSdf: it walks the pixels of a clipped box, turns the
 * signed distance at each pixel centre into a coverage and passes colour and coverage to blend,
 * which lays them over the stored pixel. The shape methods supply only a distance function and a
 * box around it. Colours stay floats with alpha not multiplied in, and become bytes only in
 * toImage, whose result savePng encodes. Later shapes cover earlier ones, so the order of calls
 * matters.
 */
#include "tools/contentgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/image/PngCodec.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// A linear ramp one pixel wide, centred on the outline: a distance of -0.5 or less gives 1, 0
// gives 0.5, 0.2 gives 0.3, and 0.5 or more gives 0.
float coverageOf(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// Sizes below 1 are raised to 1, so there is at least one pixel. pixels_ is sized from width_ and
// height_, which therefore have to stay declared before it.
Canvas::Canvas(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

void Canvas::fill(Color c) {
    std::fill(pixels_.begin(), pixels_.end(), c);
}

void Canvas::shade(const std::function<Color(float, float, Color)>& f) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Color& p = at(x, y);
            p = f(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, p);
        }
}

void Canvas::blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Color& d = at(x, y);
    // Half-opaque paint over a half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75. The new colour then
    // weighs 0.5 / 0.75, two thirds, and the old one a third. Over a fully clear pixel the result
    // is just the new colour, so soft edges pick up no dark fringe.
    const float outA = a + d.a * (1 - a);
    if (outA <= 1e-6f) {
        d = Color::clear();
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

void Canvas::drawSdf(const Sdf& sdf, const Paint& paint, float x0, float y0, float x1, float y1) {
    // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel past
    // the outline. Clipping to the canvas lets shapes hang over its border.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float cov = coverageOf(sdf(px, py));
            if (cov > 0) blend(x, y, paint(px, py), cov);
        }
}

void Canvas::drawSdf(const Sdf& sdf, Color c, float x0, float y0, float x1, float y1) {
    drawSdf(
        sdf, [c](float, float) { return c; }, x0, y0, x1, y1);
}

float Canvas::sdRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // Measures the distance to a box shrunk by r, then takes r off again, which rounds the
    // corners. For a box from 0 to 10 with r = 2, the point (12, 5) has qx = 7 - 3 = 4 and a
    // distance of 4 - 2 = 2. This holds while r is at most half the shorter side.
    const float hx = std::abs(x1 - x0) * 0.5f - r, hy = std::abs(y1 - y0) * 0.5f - r;
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Canvas::sdSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
    const float len2 = bax * bax + bay * bay;
    // Clamping keeps the nearest point between the two ends. A segment of zero length uses h = 0
    // and gives the distance to that one point.
    const float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
    const float dx = pax - bax * h, dy = pay - bay * h;
    return std::sqrt(dx * dx + dy * dy);
}

float Canvas::sdPolygon(float x, float y, const std::vector<Vector2>& pts) {
    if (pts.size() < 3) return 1e9f;
    float best = 1e18f;
    bool inside = false;
    // j trails i by one, starting at the last point, so the closing edge is included.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vector2 a = pts[j], b = pts[i];
        best = std::min(best, sdSegment(x, y, a.x, a.y, b.x, b.y));
        // Even-odd test along a ray to the right. The strict comparisons count a shared corner
        // once and skip level edges, so the division is never by zero.
        if (((b.y > y) != (a.y > y)) && (x < (a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x)) inside = !inside;
    }
    return inside ? -best : best;
}

void Canvas::rect(float x0, float y0, float x1, float y1, Color c, float r) {
    rect(
        x0, y0, x1, y1, [c](float, float) { return c; }, r);
}

void Canvas::rect(float x0, float y0, float x1, float y1, const Paint& paint, float r) {
    drawSdf([=](float x, float y) { return sdRoundRect(x, y, x0, y0, x1, y1, r); }, paint, x0, y0, x1, y1);
}

void Canvas::circle(float cx, float cy, float r, Color c) {
    circle(cx, cy, r, [c](float, float) { return c; });
}

void Canvas::circle(float cx, float cy, float r, const Paint& paint) {
    drawSdf([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, paint, cx - r, cy - r, cx + r,
            cy + r);
}

void Canvas::ring(float cx, float cy, float r, float thickness, Color c, float a0, float a1) {
    const bool full = a1 - a0 >= 360.0f;
    const float half = thickness * 0.5f;
    auto sdf = [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float d = std::abs(std::hypot(dx, dy) - r) - half;
        if (full) return d;
        // Angle clockwise from 12 o'clock, 0..360.
        float ang = std::atan2(dx, -dy) * 180.0f / kPi;
        if (ang < 0) ang += 360.0f;
        // ang lies in 0..360, so a0 and a1 are expected in that range too, with a0 the smaller.
        if (ang >= a0 && ang <= a1) return d;
        // Outside the arc: distance to the nearer round end cap.
        auto capDist = [&](float deg) {
            const float rad = deg * kPi / 180.0f;
            return std::hypot(x - (cx + std::sin(rad) * r), y - (cy - std::cos(rad) * r)) - half;
        };
        return std::min(capDist(a0), capDist(a1));
    };
    const float ext = r + half + 1;
    drawSdf(sdf, c, cx - ext, cy - ext, cx + ext, cy + ext);
}

void Canvas::line(float x0, float y0, float x1, float y1, float w, Color c) {
    const float h = w * 0.5f;
    // The distance to the centre line less half the width gives round ends, so a line of zero
    // length draws a dot.
    drawSdf([=](float x, float y) { return sdSegment(x, y, x0, y0, x1, y1) - h; }, c, std::min(x0, x1) - h,
            std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h);
}

void Canvas::polygon(const std::vector<Vector2>& pts, Color c) {
    polygon(pts, [c](float, float) { return c; });
}

void Canvas::polygon(const std::vector<Vector2>& pts, const Paint& paint) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    drawSdf([&pts](float x, float y) { return sdPolygon(x, y, pts); }, paint, x0, y0, x1, y1);
}

engine::Image Canvas::toImage(bool withAlpha) const {
    engine::Image img = engine::Image::blank(width_, height_, withAlpha ? 4 : 3);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Color& c = at(x, y);
            // Without withAlpha the alpha is dropped, not blended onto a background, so a
            // half-clear pixel keeps its full colour.
            uint8_t* p = img.at(x, y);
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            if (withAlpha) p[3] = toByte(c.a);
        }
    return img;
}

bool Canvas::savePng(const std::string& path, bool withAlpha, std::string* error) const {
    auto bytes = engine::PngCodec::encode(toImage(withAlpha), error);
    if (!bytes) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace contentgen
