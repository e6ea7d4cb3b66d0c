// The waits of platform::awaitFiles. They live in the core, so that a game's
// tests, with no back end that fetches later, find every file there (as a
// desktop does) and go on at once.

#include <deque>
#include <utility>

#include "core/file_waits.h"
#include "engine/await_files.h"

namespace engine::platform {

namespace {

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

}  // namespace engine::platform
