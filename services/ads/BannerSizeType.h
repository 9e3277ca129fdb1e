#pragma once
// Banner sizes the ad manager can load; NONE means no preload.

namespace services {

enum class BannerSizeType { NONE = 0, SMARTBANNER = 1, BANNER = 2, LEADERBOARD = 3, MEDIUMRECTANGLE = 4 };

} // namespace services
