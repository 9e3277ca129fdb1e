// sideslip: the game, its headless runner and its automation commands.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "app/Runner.h"
#include "engine/core/Application.h"
#include "engine/prefs/PrefsCommand.h"

// Picks the command from the first word: "prefs", "check-content", or else the options of a normal
// run. The try block surrounds all three, so an exception that escapes any of them becomes a
// message and the crash exit status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (!args.empty() && args[0] == "prefs") {
            // `prefs ... [--data-dir DIR]`: the data folder option may come anywhere.
            std::vector<std::string> rest;
            std::string dataDir;
            for (size_t i = 1; i < args.size(); ++i) {
                // Removes the option and its value from wherever they stand: "a --data-dir d b"
                // leaves "a b" and sets the folder to d. As the very last word it has no value, so
                // it stays in rest and reaches the prefs command.
                if (args[i] == "--data-dir" && i + 1 < args.size())
                    dataDir = args[++i];
                else
                    rest.push_back(args[i]);
            }
            if (dataDir.empty()) dataDir = engine::Application::defaultDataPath();
            return engine::runPrefsCommand(rest, dataDir, std::cout, std::cerr);
        }
        if (!args.empty() && args[0] == "check-content")
            return engine::Runner::checkContent(std::cout, std::cerr);
        engine::RunOptions options;
        std::string error;
        if (!options.parse(args, error)) {
            std::cerr << error << "\n";
            return engine::exitcode::usage;
        }
        return engine::Runner::run(options, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "crash guard: " << e.what() << "\n";
        return engine::exitcode::crash;
    } catch (...) {
        // Catches thrown values that do not derive from std::exception and so carry no what()
        // text.
        std::cerr << "crash guard: unknown failure\n";
        return engine::exitcode::crash;
    }
}
