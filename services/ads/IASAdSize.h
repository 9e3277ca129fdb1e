#pragma once
// Cross-promotion advert format; the value is also the slot number in the feed ("1a", "2c").

namespace services {

enum class IASAdSize { Square = 1, Tall = 2 };

} // namespace services
