/*
 * Keeps callbacks by name that answer with a string when asked. Setting an empty function removes
 * the name, and asking for an unknown one gives the text "null".
 */
#include "engine/probes.h"

#include <map>
#include <utility>

namespace engine::platform {

namespace {
std::map<std::string, std::function<std::string()>>& probes() {
    // Built on first use, so other static initialisers can already register here.
    static std::map<std::string, std::function<std::string()>> p;
    return p;
}
}  // namespace

void setProbe(const std::string& name, std::function<std::string()> probe) {
    if (probe)
        probes()[name] = std::move(probe);
    else
        probes().erase(name);
}

std::string askProbe(const std::string& name) {
    const auto it = probes().find(name);
    return it == probes().end() ? std::string("null") : it->second();
}

}  // namespace engine::platform
