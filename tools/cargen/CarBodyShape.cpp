/*
 * Computes the car's outline from its spec as functions of f, with no stored state besides the
 * spec. halfWidth, bottom and top give the shell's limits at a station, and shell bends a
 * superellipse between them. The cabin functions build on top and halfWidth, so a change to the
 * shell's lines moves the cabin with it.
 */
#include "tools/cargen/CarBodyShape.h"

#include <algorithm>
#include <cmath>

namespace cargen {

using engine::Vector3;

namespace {

float smooth(float a) {
    // Flat at both ends, so a height blended with it leaves the belt line without a kink: 0.25
    // gives about 0.16 and 0.5 gives 0.5.
    a = std::clamp(a, 0.0f, 1.0f);
    return a * a * (3.0f - 2.0f * a);
}

// sign(v) * |v|^p: the superellipse's boxy rounding.
float spow(float v, float p) {
    return std::copysign(std::pow(std::fabs(v), p), v);
}

float perimeter(const CarBodyShape& shape, float f, bool cabin) {
    // Sums 256 straight chords round the closed section, which comes out very slightly shorter
    // than the true curve.
    const int n = 256;
    float len = 0.0f;
    Vector3 prev = cabin ? shape.cabin(f, 0) : shape.shell(f, 0);
    for (int i = 1; i <= n; ++i) {
        const float t = 2.0f * engine::Mathf::PI * i / n;
        const Vector3 p = cabin ? shape.cabin(f, t) : shape.shell(f, t);
        len += (p - prev).magnitude();
        prev = p;
    }
    return len;
}

} // namespace

float CarBodyShape::halfWidth(float f) const {
    float w = s_.width;
    if (f > 0.8f) {
        // The narrowing grows with the square of the distance into the end zone: with noseTaper
        // 0.2, f = 0.9 gives a = 0.5 and a width of 95 percent, and f = 1 gives 80 percent.
        const float a = (f - 0.8f) / 0.2f;
        w *= 1.0f - s_.noseTaper * a * a;
    } else if (f < 0.12f) {
        const float a = (0.12f - f) / 0.12f;
        w *= 1.0f - s_.tailTaper * a * a;
    }
    return 0.5f * w;
}

float CarBodyShape::bottom(float f) const {
    float y = s_.clearance;
    if (f > 0.88f) y += 0.14f * std::pow((f - 0.88f) / 0.12f, 2.0f); // approach angle under the nose
    if (f < 0.1f) y += 0.1f * std::pow((0.1f - f) / 0.1f, 2.0f);
    return y;
}

float CarBodyShape::top(float f) const {
    float y = s_.beltHeight;
    if (f > s_.cabinEnd) {
        const float a = (f - s_.cabinEnd) / (1.0f - s_.cabinEnd);
        y += (s_.hoodHeight - s_.beltHeight) * smooth(a);
        y -= 0.1f * std::pow(std::max(0.0f, (f - 0.9f) / 0.1f), 2.0f); // the nose rounds off
    } else if (f < s_.cabinStart) {
        const float a = (s_.cabinStart - f) / std::max(s_.cabinStart, 1e-3f);
        y += (s_.trunkHeight - s_.beltHeight) * smooth(a);
        y -= 0.06f * std::pow(std::max(0.0f, (0.05f - f) / 0.05f), 2.0f);
    }
    // Keeps the section at least 0.15 high, even where a low hood meets the rising underside.
    return std::max(y, bottom(f) + 0.15f);
}

Vector3 CarBodyShape::shell(float f, float t) const {
    // Roundness 2 is a plain ellipse and higher values are boxier. At 4 the exponent is 0.5, so at
    // 45 degrees the point lies at 0.84 of both half extents instead of 0.71.
    const float p = 2.0f / s_.roundness;
    const float yc = 0.5f * (bottom(f) + top(f));
    const float hh = 0.5f * (top(f) - bottom(f));
    return {halfWidth(f) * spow(std::sin(t), p), yc - hh * spow(std::cos(t), p), z(f)};
}

float CarBodyShape::cabinBase(float f) const {
    return top(f) - 0.06f;
}

float CarBodyShape::cabinTop(float f) const {
    const float base = top(f);
    const float roof = std::max(s_.roofHeight, base + 0.05f);
    float a;
    if (f < s_.roofStart) {
        a = (f - s_.cabinStart) / std::max(s_.roofStart - s_.cabinStart, 1e-3f);
    } else if (f > s_.roofEnd) {
        a = (s_.cabinEnd - f) / std::max(s_.cabinEnd - s_.roofEnd, 1e-3f);
    } else {
        a = 1.0f;
    }
    a = std::clamp(a, 0.0f, 1.0f);
    // Rises quickly and then levels off: halfway up the screen, a = 0.5 already gives 0.75 of the
    // height.
    const float rise = 1.0f - (1.0f - a) * (1.0f - a); // a screen leaning back, rounding into the roof
    return base + 0.03f + (roof - base - 0.03f) * rise;
}

float CarBodyShape::cabinHalfWidth(float f) const {
    return halfWidth(f) * s_.cabinWidth;
}

Vector3 CarBodyShape::cabin(float f, float t) const {
    const float p = 2.0f / std::max(s_.roundness, 3.0f);
    const float c = std::cos(t);
    const float base = cabinBase(f);
    // Lower half: a shallow floor hidden in the shell; upper half: the greenhouse arc.
    const float h = c > 0.0f ? 0.04f : cabinTop(f) - base;
    return {cabinHalfWidth(f) * spow(std::sin(t), p), base - h * spow(c, p), z(f)};
}

float CarBodyShape::shellPerimeter() const {
    return perimeter(*this, 0.5f, false);
}

float CarBodyShape::cabinPerimeter() const {
    return perimeter(*this, 0.5f * (s_.roofStart + s_.roofEnd), true);
}

} // namespace cargen
