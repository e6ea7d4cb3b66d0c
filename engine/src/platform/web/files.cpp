// Web files: the assets in the page's file system (the loader unpacks the
// data packages there before the program starts); the settings in a folder
// kept in the browser's IndexedDB, loaded before the launch and saved after
// every flush.
//
// What the browser has stored is looked at before it is used, at the start
// and before every save: a record of any wrong shape (a time that is not a
// date, a file without contents, something that is neither a file nor a
// folder, a file whose folder is not stored, a name outside the folder)
// would make the browser's file system refuse to load or to save for good.
// Such a record is kept aside under a name of its own, as a broken file is
// on the desktop, and the game goes on with what is left (the defaults,
// when that was the settings). A save that fails is said once and tried
// again at the next change; saving() never stays on.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform_backend.h"

// The settings' folder in IndexedDB: mounted, looked at, then loaded
// (asynchronously; dataFolderState() says when it is there). Module.engineStorage
// is the state the page's hooks read (saving(), and what a test asks).
EM_JS(void, engine_mount_storage, (const char* path, const char* mark), {
    var mount = UTF8ToString(path);
    // The key that marks a record kept aside (the application's name, as it
    // has always been, so that records kept aside before are known again).
    var keptMark = UTF8ToString(mark);
    var s = Module.engineStorage = {state : "loading", error : "", saving : false, again : false, saveFailed : false,
                                     keptAside : []};
    // The newest few kept-aside records stay, as on the desktop.
    var kKept = 5;
    // A save that has not answered by then has failed (the browser's storage hangs).
    var kSaveGiveUpMs = 30000;

    function stamp(date) {
        function two(n) { return (n < 10 ? "0" : "") + n; }
        return date.getUTCFullYear() + two(date.getUTCMonth() + 1) + two(date.getUTCDate()) + "-" +
               two(date.getUTCHours()) + two(date.getUTCMinutes()) + two(date.getUTCSeconds());
    }
    function isKeptAside(value) { return value && typeof value == "object" && value[keptMark]; }

    // What is wrong with each record, by its key; nothing for a good one.
    function judge(records) {
        var wrong = {};
        var folders = {};
        folders[mount] = true;
        var keys = Object.keys(records).sort();  // a folder before what is in it
        keys.forEach(function(key) {
            var v = records[key];
            var why = null;
            if (key.indexOf(mount + "/") != 0 || key.split("/").some(function(part, i) {
                    return i > 0 && (part == "" || part == "." || part == "..");
                })) {
                why = "its name is no place in the settings folder";
            } else if (!v || typeof v != "object") {
                why = "it is not a stored file";
            } else if (!(v.timestamp instanceof Date) || !isFinite(v.timestamp.getTime())) {
                why = "its time is not a date";
            } else if (typeof v.mode != "number" || !(FS.isFile(v.mode) || FS.isDir(v.mode))) {
                why = "it is neither a plain file nor a folder";
            } else if (FS.isFile(v.mode) && !(ArrayBuffer.isView(v.contents) && v.contents.BYTES_PER_ELEMENT == 1)) {
                // Bytes of any kind: the file system keeps them as Int8Array.
                why = "it has no contents";
            } else if (!folders[key.substring(0, key.lastIndexOf("/"))]) {
                why = "the folder it is in is not stored";
            }
            if (why)
                wrong[key] = why;
            else if (FS.isDir(v.mode))
                folders[key] = true;
        });
        return wrong;
    }

    // Looks at every stored record and keeps the wrong ones aside, in one
    // transaction (a record is moved, never lost or copied twice).
    function vet(done) {
        IDBFS.getDB(mount, function(err, db) {
            if (err) return done(err);
            var tx;
            try {
                tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
            } catch (e) {
                return done(e);
            }
            var store = tx.objectStore(IDBFS.DB_STORE_NAME);
            var failed = null;
            tx.onerror = function(e) {
                failed = failed || e.target.error;
                e.preventDefault();
            };
            tx.onabort = function() { done(failed || tx.error || new Error("the browser's storage refused")); };
            var moved = [];  // [from, to, why], said once the move is done
            tx.oncomplete = function() {
                moved.forEach(function(m) {
                    s.keptAside.push(m[1]);
                    console.warn("settings: the stored record " + m[0] + " cannot be used (" + m[2] +
                                 "); it is kept aside as " + m[1] + " and the game goes on without it");
                });
                done(null);
            };
            var records = {}, keys = {};  // by the key's text: the value, and the key itself
            var kept = [];                // kept aside before: [key, when]
            var cursor;
            try {
                cursor = store.openCursor();
            } catch (e) {
                return done(e);
            }
            cursor.onsuccess = function() {
                var c = cursor.result;
                if (c) {
                    if (isKeptAside(c.value)) {
                        kept.push([ c.key, c.value[keptMark].at ]);
                    } else {
                        records[String(c.key)] = c.value;
                        keys[String(c.key)] = c.key;
                    }
                    c.continue();
                    return;
                }
                try {
                    keepAside(judge(records));
                } catch (e) {
                    // A store that refuses the move (a full disk): nothing moves, and the caller hears of it.
                    failed = e;
                    try {
                        tx.abort();
                    } catch (ignored) {
                    }
                }
            };
            function keepAside(wrong) {
                var now = new Date();
                var taken = {};
                kept.forEach(function(k) { taken[String(k[0])] = true; });
                Object.keys(wrong).forEach(function(name) {
                    // A name of its own after every one kept in the same second.
                    var base = name + ".broken-record-" + stamp(now), aside = base;
                    for (var n = 2; taken[aside]; ++n) aside = base + "-" + (n < 10 ? "0" : "") + n;
                    taken[aside] = true;
                    store.delete(keys[name]);
                    // No `timestamp`: the browser's file system never sees it.
                    var record = {record : records[name]};
                    record[keptMark] = {from : name, why : wrong[name], at : now};
                    store.put(record, aside);
                    kept.push([ aside, now ]);
                    moved.push([ name, aside, wrong[name] ]);
                });
                function when(k) { return k[1] instanceof Date ? k[1].getTime() : 0; }
                kept.sort(function(a, b) { return when(a) - when(b) || (String(a[0]) < String(b[0]) ? -1 : 1); });
                for (var i = 0; i + kKept < kept.length; ++i) store.delete(kept[i][0]);
            }
        });
    }

    function forgetConnection() {
        // A connection the browser closed (storage cleared, a quota) stays
        // closed: the next attempt opens a new one.
        if (IDBFS.dbs[mount]) delete IDBFS.dbs[mount];
    }

    // IDBFS runs its comparison of the two sides inside callbacks of its
    // own; anything that throws there (a record changed under it, a closed
    // connection) would leave its callback uncalled and the save hanging.
    if (!IDBFS.engineGuarded) {
        var reconcile = IDBFS.reconcile;
        IDBFS.reconcile = function(src, dst, callback) {
            try {
                reconcile(src, dst, callback);
            } catch (e) {
                callback(e);
            }
        };
        IDBFS.engineGuarded = true;
    }

    s.save = function() {
        if (s.state != "ready") return;
        if (s.saving) {
            s.again = true;  // saved once more when this one is done
            return;
        }
        s.saving = true;
        var finished = false;
        function done(err) {
            if (finished) return;
            finished = true;
            clearTimeout(giveUp);
            s.saving = false;
            if (err) {
                forgetConnection();
                if (!s.saveFailed) {
                    s.saveFailed = true;
                    console.warn("settings: the browser did not store them (" + (err.message || err) +
                                 "); they are tried again at the next change");
                    if (Module.pageNotice) Module.pageNotice("settings-not-saved");  // a key of texts.js
                }
            } else if (s.saveFailed) {
                s.saveFailed = false;
                console.warn("settings: stored again");
            }
            if (s.again) {
                s.again = false;
                s.save();
            }
        }
        var giveUp = setTimeout(function() { done(new Error("the browser's storage did not answer")); }, kSaveGiveUpMs);
        try {
            vet(function(err) {
                if (err) return done(err);
                try {
                    FS.syncfs(false, done);
                } catch (e) {
                    done(e);
                }
            });
        } catch (e) {
            done(e);
        }
    };

    function refuse(e) {
        s.state = "refused";
        s.error = String((e && e.message) || e);
    }
    try {
        // Some browsers (private windows, locked-down web views) have no
        // IndexedDB at all: the game then plays with the defaults.
        if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("this browser has no IndexedDB");
        FS.mkdir(mount);
        FS.mount(IDBFS, {}, mount);
        vet(function(err) {
            if (err) return refuse(err);
            try {
                FS.syncfs(true, function(err) {
                    if (err) return refuse(err);
                    s.state = "ready";
                });
            } catch (e) {
                refuse(e);
            }
        });
    } catch (e) {
        refuse(e);
    }
});

// A string from the page, in memory the program frees.
EM_JS(char*, engine_storage_error, (), {
    var s = Module.engineStorage;
    return allocateUTF8(s && s.error ? s.error : "no storage");
});
EM_JS(int, engine_storage_state, (), {
    var s = Module.engineStorage;
    if (!s) return 2;
    return s.state == "ready" ? 1 : s.state == "loading" ? 0 : 2;
});

EM_JS(void, engine_save_storage, (), {
    if (Module.engineStorage && Module.engineStorage.save) Module.engineStorage.save();
});

// Whether files that may come after the start are in the page's file system:
// `places` is a JSON list, for each file, of the paths it may be at. What is
// missing the loader is asked for (Module.pageWant, which fetches it ahead
// of anything else in the background and shows the loading bar meanwhile).
// 0 every file is here, 1 one is on its way, 2 one will not come (the loader
// has said which to the player; so will the game, trying to read it).
EM_JS(int, engine_arrival, (const char* places), {
    var missing = JSON.parse(UTF8ToString(places)).filter(function(paths) {
        return !paths.some(function(p) {
            var at = FS.analyzePath(p);
            return at.exists && at.object && FS.isFile(at.object.mode);
        });
    });
    if (!missing.length) return 0;
    if (!Module.pageWant) return 2;  // no loader that fetches later: nothing comes
    return Module.pageWant(missing) == "never" ? 2 : 1;
});

namespace engine::platform::backend {

namespace {
constexpr const char* kMount = "/persist";

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}
}  // namespace

Arrival arrival(const std::vector<std::vector<std::string>>& files) {
    std::string places = "[";
    for (const auto& paths : files) {
        if (places.size() > 1) places += ',';
        places += '[';
        for (std::size_t i = 0; i < paths.size(); ++i) places += (i ? "," : "") + jsonString(paths[i]);
        places += ']';
    }
    places += ']';
    switch (engine_arrival(places.c_str())) {
        case 0: return Arrival::HERE;
        case 1: return Arrival::COMING;
        default: return Arrival::NEVER;
    }
}

std::string assetRoot(const Config&) { return "/assets"; }

DataState openDataFolder(const Config& config, std::string& folder, std::string& whyNot) {
    // The stored files load from now on; the launch waits for them. A
    // browser without IndexedDB refuses at once.
    engine_mount_storage(kMount, (config.app + "KeptAside").c_str());
    folder = std::string(kMount) + "/" + (config.organisation.empty() ? config.app : config.organisation + "/" + config.app);
    return dataFolderState(whyNot);
}

DataState dataFolderState(std::string& whyNot) {
    const int state = engine_storage_state();
    if (state == 2) {
        char* error = engine_storage_error();
        whyNot = "the browser keeps no settings (" + std::string(error ? error : "") + ")";
        std::free(error);
        return DataState::REFUSED;
    }
    return state == 1 ? DataState::READY : DataState::PENDING;
}

void persist() { engine_save_storage(); }

void releaseFiles() {}

}  // namespace engine::platform::backend
