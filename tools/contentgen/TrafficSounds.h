#pragma once
// Sounds of the lane traffic (content/sounds/<name>.wav, 16-bit PCM at SoundGenerator::kRate): the
// truck's air horn "horn_truck", the small car's double beep "horn_compact", the burning loop
// "fire_loop" (ends where it begins, so it repeats without a click) and the "explosion". The sedan's
// and pickup's horn and the two hit sounds are the shared "horn", "hit_small" and "hit_big".

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {

class TrafficSounds {
public:
    static void writeAll(ContentOutput& out);
};

} // namespace contentgen
