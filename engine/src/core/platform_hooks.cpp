// The parts of engine/platform.h that hold no platform: the launch
// parameters, the frame driver and the probes. They live in the core, so
// that an application and its tests use them whichever back end (or none)
// is linked.

#include "engine/platform.h"

namespace engine::platform {

namespace {

std::map<std::string, std::string>& parameterMap() {
    static std::map<std::string, std::string> p;
    return p;
}

FrameDriver& driverSlot() {
    static FrameDriver d;
    return d;
}

std::map<std::string, std::function<std::string()>>& probes() {
    static std::map<std::string, std::function<std::string()>> p;
    return p;
}

}  // namespace

const std::map<std::string, std::string>& parameters() { return parameterMap(); }
void setParameters(std::map<std::string, std::string> parameters) { parameterMap() = std::move(parameters); }

void setFrameDriver(FrameDriver driver) { driverSlot() = std::move(driver); }
const FrameDriver& frameDriver() { return driverSlot(); }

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
