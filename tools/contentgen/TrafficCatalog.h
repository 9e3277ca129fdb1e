#pragma once
// The lane-traffic body styles: sedan, hatchback, panel van, pickup and box truck, sized like the
// real vehicles they stand for.

#include <vector>

#include "tools/contentgen/TrafficCarSpec.h"

namespace contentgen {

class TrafficCatalog {
public:
    static const std::vector<TrafficCarSpec>& all();
    // The paint colours traffic bodies come in ("mat_traffic_<name>").
    struct Paint {
        const char* name;
        float r, g, b;
    };
    static const std::vector<Paint>& paints();
};

} // namespace contentgen
