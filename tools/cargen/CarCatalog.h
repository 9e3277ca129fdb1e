#pragma once
// The thirteen player cars, car0 ... car12.

#include <vector>

#include "tools/cargen/CarSpec.h"

namespace cargen {

class CarCatalog {
public:
    static const std::vector<CarSpec>& all();
};

} // namespace cargen
