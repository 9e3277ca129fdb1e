// Feeds arbitrary bytes to the --script reader: it must reject or accept, never crash.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/ScriptPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (doc.is_discarded()) return 0;
    engine::ScriptPlayer player;
    std::string error;
    player.parse(doc, error);
    (void)player.lastFrame();
    return 0;
}
