#pragma once
// The curve of one lane: a smooth chain of cubic Bezier segments through the lane file's points (in
// driving order), measured by arc length so traffic can move along it at a speed in metres.

#include <vector>

#include "engine/core/Math.h"

namespace traffic {

class LaneBezier {
public:
    // Needs at least two points; fewer give a curve of length 0 at the one point (or the origin).
    explicit LaneBezier(std::vector<engine::Vector3> points);

    float length() const { return length_; } // m
    const std::vector<engine::Vector3>& points() const { return points_; }
    // Arc length (m) at control point i (clamped to the valid range).
    float distanceAtPoint(int i) const;

    // The point and unit direction of travel `distance` metres along the lane (clamped to the ends).
    engine::Vector3 pointAt(float distance) const;
    engine::Vector3 tangentAt(float distance) const;

    // Arc length of the curve point nearest to p; `sqrDistance` gets its squared distance.
    float nearestDistance(engine::Vector3 p, float* sqrDistance = nullptr) const;
    // The same, searching only the stretch within `window` metres of `around`.
    float nearestDistanceNear(engine::Vector3 p, float around, float window,
                              float* sqrDistance = nullptr) const;

    // Box around the curve (m, world).
    engine::Vector3 boundsMin() const { return min_; }
    engine::Vector3 boundsMax() const { return max_; }

private:
    static constexpr int kSamplesPerSegment = 8;

    // Segment s, parameter t in [0, 1].
    engine::Vector3 evaluate(int segment, float t) const;
    engine::Vector3 derivative(int segment, float t) const;
    // Sample index k and fraction f within [k, k + 1] for an arc length.
    void locate(float distance, int& k, float& f) const;
    float nearestInSamples(engine::Vector3 p, int first, int last, float* sqrDistance) const;

    std::vector<engine::Vector3> points_;
    std::vector<engine::Vector3> controls_; // two per segment
    std::vector<engine::Vector3> samples_;  // kSamplesPerSegment per segment, plus the last point
    std::vector<float> sampleDistance_;
    float length_ = 0.0f;
    engine::Vector3 min_, max_;
};

} // namespace traffic
