#pragma once
// What a fully watched reward advert grants, as the advertising network reports it.

#include <string>

namespace services {

struct Reward {
    std::string Type;
    double Amount = 0.0;
};

} // namespace services
