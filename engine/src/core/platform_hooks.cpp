// The parts of engine/platform.h that hold no platform: the launch
// parameters, the frame driver, the waits for files and the probes. They live in the core, so
// that an application and its tests use them whichever back end (or none)
// is linked.

#include "engine/platform.h"

#include <deque>

#include "core/file_waits.h"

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

/// What waits on files that have not come yet, in the order it was asked for.
struct FileWait {
    std::vector<std::string> files;
    std::function<void()> then;
};
std::deque<FileWait>& fileWaits() {
    static std::deque<FileWait> w;
    return w;
}
waits::ArrivalCheck& arrivalCheck() {
    static waits::ArrivalCheck c;
    return c;
}

bool settled(const std::vector<std::string>& files) {
    return !arrivalCheck() || arrivalCheck()(files) != waits::Arrival::COMING;
}

}  // namespace

namespace waits {

void setArrivalCheck(ArrivalCheck check) { arrivalCheck() = std::move(check); }

bool runSettled() {
    auto& queue = fileWaits();
    while (!queue.empty() && settled(queue.front().files)) {
        // Taken off first: `then` may wait on more files.
        std::function<void()> then = std::move(queue.front().then);
        queue.pop_front();
        if (then) then();
    }
    return !queue.empty();
}

void clear() { fileWaits().clear(); }

}  // namespace waits

void awaitFiles(const std::vector<std::string>& files, std::function<void()> then) {
    // Behind an earlier wait, this one waits its turn even if its files are here.
    if (fileWaits().empty() && settled(files)) {
        if (then) then();
        return;
    }
    fileWaits().push_back(FileWait{files, std::move(then)});
}

bool waitingForFiles() { return !fileWaits().empty(); }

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
