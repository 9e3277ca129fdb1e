#pragma once
// Registers the advert entry-point components (ad manager, cross-promotion manager, rating
// manager, banner keeper) with reflection. Safe to call more than once.

namespace services {

void registerAdsTypes();

} // namespace services
