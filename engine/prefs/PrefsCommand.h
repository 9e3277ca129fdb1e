#pragma once
// `sideslip prefs list|get KEY|set KEY TYPE VALUE|delete KEY`: reads and edits the player's store
// in <dataDir>/prefs.db from the command line (tests, tools, support).

#include <ostream>
#include <string>
#include <vector>

namespace engine {

// args are the words after "prefs" (for example {"set", "coins", "int", "120"}); main() strips
// --data-dir and passes the folder. Returns the exit status: 0 done, 1 the key is absent or the
// store cannot be used, 2 bad usage, type or value (with a one-line reason on err).
int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                    std::ostream& err);

} // namespace engine
