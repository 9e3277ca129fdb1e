/*
 * Draws a sprite, or a flat colour without one, as a single triangle fan. populate fits the
 * rectangle to the sprite's proportions, builds a polygon in local space, and maps each point both
 * to the screen and to the texture. Partial radial fills come from sector, which puts the centre
 * of the turn first, so a fan around that point also covers shapes that are not convex, such as
 * three quarters of a turn.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

// Where a ray from `c` (inside or on the rectangle) along angle `deg` leaves the rectangle.
Vector2 exitPoint(const Rect& r, Vector2 c, float deg) {
    Vector2 d{std::cos(deg * Mathf::Deg2Rad), std::sin(deg * Mathf::Deg2Rad)};
    float t = Mathf::Infinity;
    // Takes the nearer of the two edges the ray heads for. From the centre of a 100 by 50 box at
    // 45 degrees, x is reached after 70.7 and y after 35.4, so the ray leaves through the top. An
    // axis the ray hardly moves along is skipped to avoid dividing by almost zero.
    if (std::fabs(d.x) > 1e-6f) t = std::min(t, ((d.x > 0 ? r.x + r.width : r.x) - c.x) / d.x);
    if (std::fabs(d.y) > 1e-6f) t = std::min(t, ((d.y > 0 ? r.y + r.height : r.y) - c.y) / d.y);
    // A centre on the edge with the ray pointing outwards stays where it is.
    if (!std::isfinite(t) || t < 0) t = 0;
    return c + d * t;
}

// The part of the rectangle swept from `startDeg` through `sweepDeg` (negative: clockwise) about c.
std::vector<Vector2> sector(const Rect& r, Vector2 c, float startDeg, float sweepDeg) {
    const float dir = sweepDeg < 0 ? -1.0f : 1.0f;
    const float span = std::fabs(sweepDeg);
    std::vector<std::pair<float, Vector2>> corners;
    const Vector2 rc[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (Vector2 p : rc) {
        Vector2 d = p - c;
        if (d.sqrMagnitude() < 1e-10f) continue; // the corner we turn about
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // The corner's angle from the start, measured in the direction of the sweep. Clockwise
        // from 90, a corner at 45 gives 45 and one at 135 gives 315.
        float rel = Mathf::repeat((a - startDeg) * dir, 360.0f);
        // Corners at either end of the sweep are left out, because the exit points already supply
        // them. Sorting by this angle then puts the outline in order.
        if (rel > 1e-4f && rel < span - 1e-4f) corners.push_back({rel, p});
    }
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Vector2> poly{c, exitPoint(r, c, startDeg)};
    for (auto& [rel, p] : corners)
        poly.push_back(p);
    poly.push_back(exitPoint(r, c, startDeg + sweepDeg));
    return poly;
}

} // namespace

std::vector<Vector2> UiImage::fillPolygon(const Rect& r, FillMethod method, float amount, int origin,
                                          bool clockwise) {
    amount = Mathf::clamp01(amount);
    if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return {};
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    auto box = [](float a, float b, float c, float d) {
        return std::vector<Vector2>{{a, b}, {a, d}, {c, d}, {c, b}};
    };
    switch (method) {
    case FillMethod::Horizontal:
        return origin == 1 ? box(x1 - r.width * amount, y0, x1, y1) : box(x0, y0, x0 + r.width * amount, y1);
    case FillMethod::Vertical:
        return origin == 1 ? box(x0, y1 - r.height * amount, x1, y1)
                           : box(x0, y0, x1, y0 + r.height * amount);
    default:
        break;
    }
    // A full radial fill is the plain rectangle, so sector never has to handle a sweep whose start
    // and end coincide.
    if (amount >= 1.0f) return box(x0, y0, x1, y1);
    // The remainder of a negative number is negative in C++, so 4 is added before the second step:
    // -1 becomes 3.
    origin = ((origin % 4) + 4) % 4;
    Vector2 c;
    float high = 0, range = 0; // the sweep covers [high - range, high]; clockwise starts at high
    if (method == FillMethod::Radial90) {
        const Vector2 centres[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        c = centres[origin];
        range = 90;
        // Each origin turns the quarter by 90 degrees so that it faces into the rectangle: the
        // bottom-left corner covers 0 to 90, the top-left one -90 to 0.
        high = 90.0f - 90.0f * origin;
    } else if (method == FillMethod::Radial180) {
        const float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
        const Vector2 centres[4] = {{mx, y0}, {x0, my}, {mx, y1}, {x1, my}};
        c = centres[origin];
        range = 180;
        // From the middle of the bottom edge the half turn covers 0 to 180, and from the middle of
        // the left edge -90 to 90.
        high = 180.0f - 90.0f * origin;
    } else {
        c = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
        range = 360;
        const float starts[4] = {-90, 0, 90, 180}; // bottom, right, top, left
        high = starts[origin];
        // A full turn has no "other end": counter-clockwise starts from the same origin.
        return sector(r, c, high, clockwise ? -range * amount : range * amount);
    }
    // Half of a Radial90 fill at origin 0 runs from 90 down to 45 clockwise, or from 0 up to 45
    // the other way.
    return clockwise ? sector(r, c, high, -range * amount) : sector(r, c, high - range, range * amount);
}

Rect UiImage::drawRect(const Rect& r) const {
    if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 || r.width <= 0 ||
        r.height <= 0)
        return r;
    const float spriteAspect = sprite->rect.width / sprite->rect.height;
    const float rectAspect = r.width / r.height;
    Rect out = r;
    // The sprite keeps the full length of the side that limits it and is centred along the other.
    // A 2:1 sprite in a 100 by 100 rectangle becomes 100 by 50, moved up by 25.
    if (spriteAspect > rectAspect) {
        out.height = r.width / spriteAspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    } else {
        out.width = r.height * spriteAspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    }
    return out;
}

void UiImage::populate(UiDrawList& list, const Affine2& toScreen, const Rect& rect, Color tint) const {
    const Rect r = drawRect(rect);
    if (r.width <= 0.0f || r.height <= 0.0f || tint.a <= 0.0f) return;
    const Texture* texture = nullptr;
    Vector2 uv0{0, 0}, uvSize{1, 1};
    if (sprite && sprite->texture) {
        texture = sprite->texture.get();
        // The lower bound of 1 keeps a texture without a size from causing a division by zero.
        const float tw = static_cast<float>(std::max(1, sprite->texture->width()));
        const float th = static_cast<float>(std::max(1, sprite->texture->height()));
        uv0 = {sprite->rect.x / tw, sprite->rect.y / th};
        uvSize = {sprite->rect.width / tw, sprite->rect.height / th};
    }
    std::vector<Vector2> poly;
    if (type == Type::Filled)
        poly = fillPolygon(r, fillMethod, fillAmount, fillOrigin, fillClockwise);
    else
        poly = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    if (poly.size() < 3) return;
    std::vector<UiVertex> fan;
    fan.reserve(poly.size());
    for (Vector2 p : poly) {
        // The position is taken relative to the whole drawn rectangle, so a partial fill uncovers
        // part of the sprite and does not squeeze all of it in. Both divisors are positive after
        // the check at the top.
        Vector2 f{(p.x - r.x) / r.width, (p.y - r.y) / r.height};
        fan.push_back({toScreen.apply(p), uv0 + Vector2::scale(f, uvSize), tint});
    }
    list.addFan(texture, fan);
}

} // namespace engine
