#pragma once
// Runs the game: window mode, or headless with a fixed frame delta for tests and tools.

#include <ostream>

#include "app/RunOptions.h"

namespace engine {

class World;

namespace exitcode {
inline constexpr int ok = 0;
inline constexpr int loadError = 1;
inline constexpr int usage = 2;
inline constexpr int unknownPath = 3;
inline constexpr int crash = 4;
} // namespace exitcode

// Content folders: generated content of the build, then the source content.
void setupContent();

class Runner {
public:
    // Returns the process exit status; one-line reasons go to `err`, dumps to `out`.
    static int run(const RunOptions& options, std::ostream& out, std::ostream& err);
    // `sideslip check-content`: every scene and template against the registry, tags and resources.
    static int checkContent(std::ostream& out, std::ostream& err);
};

} // namespace engine
