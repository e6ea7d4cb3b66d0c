// Web files: the assets in the page's file system (the loader unpacks the
// data packages there before the program starts); the settings in a folder
// kept in the browser's IndexedDB, loaded before the launch and saved after
// every flush.

#include <emscripten.h>

#include "platform_backend.h"
#include "web.h"

// The settings' folder in IndexedDB: mounted, then loaded (asynchronously).
EM_JS(void, pelmora_mount_storage, (const char* path), {
    var mount = UTF8ToString(path);
    Module.pelmoraStorage = {state : "loading", error : "", saving : false, again : false, saveFailed : false};
    try {
        // Some browsers (private windows, locked-down web views) have no
        // IndexedDB at all: the game then plays with the defaults.
        if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("this browser has no IndexedDB");
        FS.mkdir(mount);
        FS.mount(IDBFS, {}, mount);
        FS.syncfs(true, function(err) {
            Module.pelmoraStorage.state = err ? "refused" : "ready";
            if (err) Module.pelmoraStorage.error = String(err.message || err);
        });
    } catch (e) {
        Module.pelmoraStorage.state = "refused";
        Module.pelmoraStorage.error = String(e.message || e);
    }
});

// Saves the folder; one save at a time, and a flush during a save saves once more after it.
EM_JS(void, pelmora_save_storage, (), {
    var s = Module.pelmoraStorage;
    if (!s || s.state != "ready") return;
    function save() {
        s.saving = true;
        FS.syncfs(false, function(err) {
            s.saving = false;
            if (err && !s.saveFailed) {
                s.saveFailed = true;
                console.warn("settings: the browser refuses to store them (" + (err.message || err) +
                             "); changes are not kept");
                if (Module.pelmoraNotice) Module.pelmoraNotice("Settings will not be kept in this browser.");
            }
            if (s.again) {
                s.again = false;
                save();
            }
        });
    }
    if (s.saving)
        s.again = true;
    else
        save();
});

namespace engine::platform::backend {

namespace {
constexpr const char* kMount = "/persist";
}

std::string assetRoot(const Config&) { return "/assets"; }

bool dataFolder(const Config& config, std::string& folder, std::string&) {
    // The stored files are loaded now; web::storageState() tells the loop
    // when they are there, and the launch waits for it.
    pelmora_mount_storage(kMount);
    folder = std::string(kMount) + "/" + (config.organisation.empty() ? config.app : config.organisation + "/" + config.app);
    return true;
}

void persist() { pelmora_save_storage(); }

void releaseFiles() {}

}  // namespace engine::platform::backend
