#pragma once
// Where text sits in its rectangle: upper/middle/lower rows times left/center/right columns.

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// 0 left, 1 center, 2 right.
inline int textAnchorColumn(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
// 0 upper, 1 middle, 2 lower.
inline int textAnchorRow(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

} // namespace engine
