#pragma once
// Synthesised sounds (content/sounds/<name>.wav, 16-bit PCM): interface sounds, car sounds, hits,
// splash, drift payout, beeps, the sea ambience and three short music clips. Loops ("engine_loop",
// "skid_loop", "sea_ambience") end where they begin, so they repeat without a click.

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {

class SoundGenerator {
public:
    static constexpr int kRate = 22050;
    static void writeAll(ContentOutput& out);
};

} // namespace contentgen
