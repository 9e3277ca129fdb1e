/*
 * Builds a smooth curve through the given points once, in the constructor, and answers later
 * queries from its tables. Each segment gets two inner control points and eight samples, and
 * sampleDistance_ holds the running chord length at each sample. Distance queries use locate() to
 * turn metres into a sample and a fraction, then evaluate the cubic itself. Nearest-point queries
 * go the other way: they project onto chords and interpolate the table. The constructor pads its
 * input to at least two points, which the other methods rely on.
 */
#include "packages/traffic/LaneBezier.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace traffic {

using engine::Vector3;

LaneBezier::LaneBezier(std::vector<Vector3> points) : points_(std::move(points)) {
    if (points_.empty()) points_.push_back(Vector3{});
    if (points_.size() == 1) points_.push_back(points_[0]);
    const int n = static_cast<int>(points_.size());
    // Tangents from the neighbouring points, scaled by each segment's own length, so uneven point
    // spacing never makes a segment overshoot.
    std::vector<Vector3> dir(n);
    // At the two ends the clamped index repeats the end point, so the direction there is simply
    // that of the first or last segment.
    for (int i = 0; i < n; ++i) {
        const Vector3 prev = points_[std::max(i - 1, 0)], next = points_[std::min(i + 1, n - 1)];
        dir[i] = (next - prev).normalized();
    }
    // Controls 2s and 2s + 1 belong to segment s. Neighbouring segments share the direction at
    // their common point, so the curve has no kink there. For two points 3 m apart the controls
    // lie at 1 m and 2 m, which gives a straight line at even speed.
    for (int s = 0; s + 1 < n; ++s) {
        const float len = Vector3::distance(points_[s], points_[s + 1]);
        controls_.push_back(points_[s] + dir[s] * (len / 3.0f));
        controls_.push_back(points_[s + 1] - dir[s + 1] * (len / 3.0f));
    }
    const int segments = n - 1;
    // Each segment is sampled at t = 0, 1/8 ... 7/8; its t = 1 is the next segment's first sample,
    // so only the final point is added separately.
    samples_.reserve(segments * kSamplesPerSegment + 1);
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < kSamplesPerSegment; ++k)
            samples_.push_back(evaluate(s, static_cast<float>(k) / kSamplesPerSegment));
    samples_.push_back(points_.back());
    sampleDistance_.resize(samples_.size());
    // The running sum never decreases, which the binary searches in locate() and
    // nearestDistanceNear() need.
    float d = 0.0f;
    min_ = max_ = samples_[0];
    for (size_t i = 0; i < samples_.size(); ++i) {
        if (i > 0) d += Vector3::distance(samples_[i - 1], samples_[i]);
        sampleDistance_[i] = d;
        min_ = Vector3::min(min_, samples_[i]);
        max_ = Vector3::max(max_, samples_[i]);
    }
    length_ = d;
}

float LaneBezier::distanceAtPoint(int i) const {
    const int n = static_cast<int>(points_.size());
    i = std::clamp(i, 0, n - 1);
    // Point i is the first sample of segment i, and the last point is the final sample: with 3
    // points there are 17 samples and point 2 is sample 16.
    return sampleDistance_[static_cast<size_t>(i) * kSamplesPerSegment];
}

Vector3 LaneBezier::evaluate(int s, float t) const {
    const Vector3 p0 = points_[s], p1 = controls_[2 * s], p2 = controls_[2 * s + 1], p3 = points_[s + 1];
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

Vector3 LaneBezier::derivative(int s, float t) const {
    const Vector3 p0 = points_[s], p1 = controls_[2 * s], p2 = controls_[2 * s + 1], p3 = points_[s + 1];
    const float u = 1.0f - t;
    return (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
}

void LaneBezier::locate(float distance, int& k, float& f) const {
    const int last = static_cast<int>(samples_.size()) - 1;
    if (distance <= 0.0f || last <= 0) {
        k = 0;
        f = 0.0f;
        return;
    }
    if (distance >= length_) {
        // Names the end of the last chord rather than the start of one past it, so k /
        // kSamplesPerSegment stays a valid segment. With one segment, k = 7 and f = 1 give t = 1.
        k = last - 1;
        f = 1.0f;
        return;
    }
    // Finds the first sample beyond the distance and steps back one. For table values 0, 2, 4 and
    // a distance of 3 that gives k = 1 and f = 0.5.
    auto it = std::upper_bound(sampleDistance_.begin(), sampleDistance_.end(), distance);
    k = std::clamp(static_cast<int>(it - sampleDistance_.begin()) - 1, 0, last - 1);
    const float span = sampleDistance_[k + 1] - sampleDistance_[k];
    f = span > 1e-6f ? (distance - sampleDistance_[k]) / span : 0.0f;
}

Vector3 LaneBezier::pointAt(float distance) const {
    int k = 0;
    float f = 0.0f;
    locate(distance, k, f);
    const int s = k / kSamplesPerSegment;
    // For k = 11 and f = 0.5 the segment is 1 and t = (3 + 0.5) / 8 = 0.4375.
    const float t = (static_cast<float>(k % kSamplesPerSegment) + f) / kSamplesPerSegment;
    return evaluate(s, t);
}

Vector3 LaneBezier::tangentAt(float distance) const {
    int k = 0;
    float f = 0.0f;
    locate(distance, k, f);
    const int s = k / kSamplesPerSegment;
    const float t = (static_cast<float>(k % kSamplesPerSegment) + f) / kSamplesPerSegment;
    Vector3 d = derivative(s, t).normalized();
    // A unit vector has squared length 1, so less than 0.5 means no usable direction. The
    // segment's chord is tried next, then a fixed forward.
    if (d.sqrMagnitude() < 0.5f) d = (points_[s + 1] - points_[s]).normalized();
    return d.sqrMagnitude() < 0.5f ? Vector3::forward() : d;
}

float LaneBezier::nearestInSamples(Vector3 p, int first, int last, float* sqrDistance) const {
    // Best chord between two neighbouring samples, then the foot of p on it.
    float best = std::numeric_limits<float>::max();
    float bestDistance = 0.0f;
    // Checks the chords from first up to last, so last must be greater than first or nothing is
    // compared. On a tie the earlier chord wins.
    for (int k = first; k < last; ++k) {
        const Vector3 a = samples_[k], ab = samples_[k + 1] - a;
        const float len2 = ab.sqrMagnitude();
        const float t = len2 > 1e-9f ? std::clamp(Vector3::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d2 = (a + ab * t - p).sqrMagnitude();
        if (d2 < best) {
            best = d2;
            bestDistance = sampleDistance_[k] + (sampleDistance_[k + 1] - sampleDistance_[k]) * t;
        }
    }
    if (sqrDistance) *sqrDistance = best;
    return bestDistance;
}

float LaneBezier::nearestDistance(Vector3 p, float* sqrDistance) const {
    return nearestInSamples(p, 0, static_cast<int>(samples_.size()) - 1, sqrDistance);
}

float LaneBezier::nearestDistanceNear(Vector3 p, float around, float window, float* sqrDistance) const {
    const auto lo = std::lower_bound(sampleDistance_.begin(), sampleDistance_.end(), around - window);
    const auto hi = std::upper_bound(sampleDistance_.begin(), sampleDistance_.end(), around + window);
    const int last = static_cast<int>(samples_.size()) - 1;
    // Steps back one sample to include the chord that straddles the window's start. With samples 1
    // m apart, around 5 and window 2 give samples 2 to 8.
    int first = std::clamp(static_cast<int>(lo - sampleDistance_.begin()) - 1, 0, last);
    int end = std::clamp(static_cast<int>(hi - sampleDistance_.begin()), 0, last);
    // A window wholly before the start or past the end selects no chord; these two lines widen it
    // to the first or last one.
    if (end <= first) end = std::min(first + 1, last);
    if (end <= first) first = std::max(end - 1, 0);
    return nearestInSamples(p, first, end, sqrDistance);
}

} // namespace traffic
