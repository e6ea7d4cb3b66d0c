// Sheets, file lookup and the settings store: good input works, bad input is
// refused with a message and never crashes or loses what was saved.
#include "engine_test_support.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using enginetest::EngineTest;
using enginetest::TempDir;

namespace {

// Wraps frame entries in a whole property list, so that a test writes out just the part it is
// about. The default metadata names t.png and a texture of 256 x 128, the bounds that the
// rectangle cases below are measured against. Passing other metadata replaces both keys, and that
// is how the cases without a texture name or size are made.
std::string sheet(const std::string& frames, const std::string& metadata =
                                                 "<key>textureFileName</key><string>t.png</string>"
                                                 "<key>size</key><string>{256,128}</string>") {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>" + metadata +
           "</dict></dict></plist>";
}

// Gives one frame entry for sheet(). The geometry goes in as plain text, unchecked, so a test can
// hand over malformed numbers. With an empty `source` the sourceSize key is left out altogether,
// which makes the reader fall back on the size of the frame rectangle.
std::string frame(const std::string& name, const std::string& rect, bool rotated = false,
                  const std::string& offset = "{0,0}", const std::string& source = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" +
           offset + "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
           (source.empty() ? "" : "<key>sourceSize</key><string>" + source + "</string>") + "</dict>";
}

// The sprite frame cache is a singleton that outlasts each test, so frames are cleared on both
// sides of a test: what one test loads can neither satisfy a lookup in the next nor upset its
// frame count.
class ResourcesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Most tests here feed in bad input on purpose, and the warnings would bury real failures.
        // Tests that examine the messages turn the log on again for that stretch.
        setLogQuiet(true);
        SpriteFrameCache::instance().removeAll();
    }
    void TearDown() override {
        SpriteFrameCache::instance().removeAll();
        setLogQuiet(false);
        EngineTest::TearDown();
    }
};

TEST_F(ResourcesTest, SheetFramesAreReadWithTheirGeometry) {
    TempDir dir("sheet");
    // The sheet is put under res_small and asked for as plain a.plist, so it has to be found
    // through the search path. The second rectangle has blanks between its braces and numbers,
    // which must read the same as the compact form.
    dir.write("res_small/a.plist",
              sheet(frame("res/a.png", "{{2,2},{40,20}}") +
                    frame("res/b.png", "{ {50, 2}, {30, 60} }", true, "{1,-2}", "{34,66}")));
    FileUtils::instance().setAssetRoot(dir.path().string());
    FileUtils::instance().setSearchPaths({"res_small"});
    auto& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("a.plist"));
    EXPECT_TRUE(cache.isSheetLoaded("a.plist"));
    EXPECT_TRUE(cache.addSpriteFramesWithFile("a.plist"));  // already loaded: fine, nothing new

    const SpriteFrame* a = cache.getSpriteFrameByName("res/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect, Rect(2, 2, 40, 20));
    // a.png states no source size, so the 40 x 20 of its rectangle stands in.
    EXPECT_EQ(a->sourceSize, Size(40, 20));
    // The texture is looked for beside the sheet, in res_small, and not in the asset root.
    EXPECT_EQ(a->texturePath, dir.file("res_small/t.png"));
    const SpriteFrame* b = cache.getSpriteFrameByName("res/b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->rotated);
    EXPECT_EQ(b->offset, Vec2(1, -2));
    EXPECT_EQ(b->sourceSize, Size(34, 66));

    // Sprites take the source size in points of the content scale.
    SceneController::instance().setContentScaleFactor(2.0f);
    Sprite* sprite = Sprite::createWithSpriteFrameName("res/b.png");
    ASSERT_NE(sprite, nullptr);
    // At content scale 2 the source size 34 x 66 becomes 17 x 33. The trimmed rectangle of 30 x 60
    // would have given 15 x 30.
    EXPECT_EQ(sprite->getContentSize(), Size(17, 33));
    // An unknown frame name gives no sprite at all, while create() without a frame gives a real
    // sprite of size zero.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("res/missing.png"), nullptr);
    EXPECT_EQ(Sprite::create()->getContentSize(), Size(0, 0));
}

TEST_F(ResourcesTest, BrokenSheetsAreRefusedWithTheReason) {
    // Bounds are checked against the 256 x 128 texture of sheet(). {250,0} with width 10 ends at
    // 260, past 256. The rotated frame of 40 x 10 takes up 10 x 40 in the texture, so it ends at
    // 100 + 40 = 140, past 128; unrotated it would end at 110 and fit. "nan" and "inf" have cases
    // of their own because the C number parsers accept those words.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not xml", "<plist><dict>", "not valid XML"},
        {"not a plist", "<?xml version=\"1.0\"?><html/>", "not a property list"},
        {"no texture", sheet(frame("a", "{{0,0},{1,1}}"), ""), "textureFileName"},
        {"texture climbs out", sheet(frame("a", "{{0,0},{1,1}}"), "<key>textureFileName</key><string>../x.png</string>"),
         "not a plain relative name"},
        {"bad rectangle", sheet(frame("a", "{{0,0},{1}}")), "frame rectangle"},
        {"empty frame", sheet(frame("a", "{{0,0},{0,10}}")), "frame rectangle"},
        {"outside texture", sheet(frame("a", "{{250,0},{10,10}}")), "outside the texture"},
        {"rotated outside", sheet(frame("a", "{{0,100},{40,10}}", true)), "outside the texture"},
        {"bad offset", sheet(frame("a", "{{0,0},{1,1}}", false, "{x,0}")), "offset"},
        {"not a number", sheet(frame("a", "{{nan,0},{1,1}}")), "frame rectangle"},
        {"infinite", sheet(frame("a", "{{0,0},{inf,1}}")), "frame rectangle"},
        {"huge", sheet(frame("a", "{{0,0},{1e30,1}}")), "frame rectangle"},
        {"no texture size", sheet(frame("a", "{{0,0},{1,1}}"), "<key>textureFileName</key><string>t.png</string>"),
         "no texture size"},
    };
    for (const Case& c : cases) {
        std::map<std::string, SpriteFrame> frames;
        std::string error;
        // The text is passed in directly, so the path need not name a file that exists.
        EXPECT_FALSE(SpriteFrameCache::parseSheet(c.text, "/x/s.plist", frames, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A refused sheet must leave the output map empty, or a caller could end up with half of
        // its frames.
        EXPECT_TRUE(frames.empty()) << c.what;
    }
    // Through the cache: a missing and a broken file add nothing.
    TempDir dir("broken");
    dir.write("bad.plist", "garbage");
    FileUtils::instance().setAssetRoot(dir.path().string());
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("bad.plist"));
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("none.plist"));
    // This name leads out of the asset root by "..". It is refused for that, whatever the file it
    // points to contains.
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("../broken/bad.plist"));
    EXPECT_EQ(SpriteFrameCache::instance().frameCount(), 0u);
    // lastError() tells of the latest failure, so this check depends on the climbing name being
    // the last of the three tried.
    EXPECT_NE(SpriteFrameCache::instance().lastError().find("../broken/bad.plist"), std::string::npos);
    // A look without loading says the same, and tells a sheet that is not there from a broken one.
    using Check = SpriteFrameCache::SheetCheck;
    dir.write("good.plist", sheet(frame("a", "{{0,0},{1,1}}")));
    std::string error;
    EXPECT_EQ(SpriteFrameCache::instance().checkSheet("bad.plist", error), Check::BROKEN);
    // The message has to give the full path as well as the reason, so that the right file can be
    // found when several folders are searched.
    EXPECT_NE(error.find(dir.file("bad.plist") + ": not valid XML"), std::string::npos) << error;
    EXPECT_EQ(SpriteFrameCache::instance().checkSheet("none.plist", error), Check::MISSING);
    // A name that climbs out counts as BROKEN and not as MISSING, since it is the name itself that
    // is refused.
    EXPECT_EQ(SpriteFrameCache::instance().checkSheet("../broken/bad.plist", error), Check::BROKEN);
    EXPECT_EQ(SpriteFrameCache::instance().checkSheet("good.plist", error), Check::FINE);
    // Even the sheet found FINE has added no frames: checkSheet() only looks.
    EXPECT_EQ(SpriteFrameCache::instance().frameCount(), 0u);
}

TEST_F(ResourcesTest, SearchPathsFallBackToTheAssetRootAndRefuseEscapes) {
    TempDir dir("files");
    // x.txt stands in both folders with different contents, so the path returned shows that the
    // search folder goes before the root. y.txt and the sound are only in the root and show the
    // fallback.
    dir.write("res_medium/x.txt", "medium");
    dir.write("x.txt", "root");
    dir.write("y.txt", "root only");
    dir.write("musics/s.mp3", "sound");
    auto& files = FileUtils::instance();
    files.setAssetRoot(dir.path().string());
    files.setSearchPaths({"res_medium"});
    EXPECT_EQ(files.fullPathForFilename("x.txt"), dir.file("res_medium/x.txt"));
    EXPECT_EQ(files.fullPathForFilename("y.txt"), dir.file("y.txt"));
    EXPECT_EQ(files.fullPathForFilename("musics/s.mp3"), dir.file("musics/s.mp3"));
    EXPECT_EQ(files.fullPathForFilename("z.txt"), "");
    // The last name would end up inside the root once resolved, and it is refused all the same:
    // the ".." is what counts, not where it leads.
    for (const char* refused : {"", "/etc/passwd", "../x.txt", "res_medium/../../x.txt", "a/../x.txt"})
        EXPECT_EQ(files.fullPathForFilename(refused), "") << refused;
}

TEST_F(ResourcesTest, ASoundsFileIsFoundOnceUntilTheFoldersChangeAndAMissingOneWhenItComes) {
    // Stands in for the audio device and notes the path of each play. It returns 1, so the -1 seen
    // below can only come from the player itself, when it finds no file.
    struct Recorder : AudioBackend {
        std::vector<std::string>* played;
        explicit Recorder(std::vector<std::string>* p) : played(p) {}
        bool preload(const std::string&) override { return true; }
        int play(const std::string& path, bool, float, float, float) override {
            played->push_back(path);
            return 1;
        }
    };
    std::vector<std::string> played;
    auto& player = SoundEffectPlayer::instance();
    // The player takes ownership of the backend, so the list of paths is kept in the test and the
    // recorder holds just a pointer to it.
    player.setBackend(std::make_unique<Recorder>(&played));
    TempDir one("sounds-one"), two("sounds-two");
    one.write("musics/tap.mp3", "sound");
    two.write("musics/tap.mp3", "sound");
    auto& files = FileUtils::instance();
    files.setAssetRoot(one.path().string());
    files.setSearchPaths({});
    // This miss must not be remembered: the same name has to be found further down, once the file
    // has been written.
    EXPECT_EQ(player.playEffect("musics/late.mp3"), -1);
    player.playEffect("musics/tap.mp3");
    // Found once: the file going does not make the next play search again.
    std::filesystem::remove(one.file("musics/tap.mp3"));
    player.playEffect("musics/tap.mp3");
    one.write("musics/late.mp3", "sound");
    player.playEffect("musics/late.mp3");
    // A new asset root has to drop the remembered paths. Otherwise tap.mp3 would still be played
    // from the first folder, where it no longer exists.
    files.setAssetRoot(two.path().string());
    player.playEffect("musics/tap.mp3");
    // The recorder points at the local `played`, so it must be gone from the player before this
    // function returns.
    player.setBackend(nullptr);
    // Five calls leave four entries, because the first try at late.mp3 did not reach the backend.
    EXPECT_EQ(played, (std::vector<std::string>{one.file("musics/tap.mp3"), one.file("musics/tap.mp3"),
                                                one.file("musics/late.mp3"), two.file("musics/tap.mp3")}));
}

/// The files that broken settings were kept under, oldest first.
std::vector<std::string> keptBrokenFiles(const TempDir& dir) {
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = std::string(SettingsStore::kFileName) + ".broken-";
        // Takes names that begin with the prefix and go on with a digit, which leaves out
        // ".broken" and ".broken-mine". For a name that is exactly the prefix, the index equals
        // the length; std::string gives a null character there, which is no digit.
        if (name.rfind(prefix, 0) == 0 && std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
            kept.push_back(name);
    }
    // Directory order is unspecified, so the names are sorted. That gives oldest first as long as
    // the part after the prefix sorts as text in the order the files were made; callers rely on it
    // when they take back() as the newest.
    std::sort(kept.begin(), kept.end());
    return kept;
}

TEST_F(ResourcesTest, SettingsSurviveARestartAndBadFilesReadAsDefaults) {
    TempDir dir("settings");
    auto& store = SettingsStore::instance();
    store.setFolder(dir.path().string());
    EXPECT_FALSE(store.getBool("silent", false));
    EXPECT_EQ(store.getInt("level", 1), 1);
    store.setBool("silent", true);
    store.setInt("level", 2);
    ASSERT_TRUE(store.flush());
    store.reload();  // as a new process would
    EXPECT_TRUE(store.getBool("silent", false));
    EXPECT_EQ(store.getInt("level", 1), 2);
    EXPECT_EQ(store.getInt("silent", 7), 7);  // a value of another type reads as the default

    // Every broken file is kept under a name of its own; the newest few stay.
    const std::string good = *FileUtils::readFile(store.filePath());
    // Besides plain junk, the list has near misses of a good file: cut in half, short of its first
    // byte, and one byte too long. Each must be refused whole, with no value read from the part
    // that is still intact.
    const std::vector<std::string> bad = {good.substr(0, good.size() / 2), "level=2\n", "\x89PNG\r\n", "",
                                          good.substr(1), "settings 1\n", good + "x",
                                          // whole and sound, but another application's
                                          SettingsStore::serialize("another-game 1", {{"level", "i:2"}})};
    // There must be more bad files than the store keeps, or the dropping of the oldest would go
    // untested.
    ASSERT_GT(bad.size(), static_cast<std::size_t>(SettingsStore::kKeptBrokenFiles));
    for (const std::string& text : bad) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before reload() looks.
        std::ofstream(store.filePath(), std::ios::binary | std::ios::trunc) << text;
        store.reload();
        EXPECT_FALSE(store.getBool("silent", false));
        EXPECT_EQ(store.getInt("level", 1), 1);
        // The broken file is moved and not copied, which leaves the settings name free for the
        // next save.
        EXPECT_FALSE(std::filesystem::exists(store.filePath()));
    }
    const std::vector<std::string> kept = keptBrokenFiles(dir);
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(SettingsStore::kKeptBrokenFiles));
    // Lines up the kept files with the tail of `bad`. Were the limit 3, the eight bad files would
    // leave kept[0] holding bad[5] and kept[2] holding bad[7].
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(*FileUtils::readFile(dir.file(kept[i])), bad[bad.size() - kept.size() + i]) << kept[i];
    // What a player kept aside by hand, or an older version did, is left alone.
    dir.write(std::string(SettingsStore::kFileName) + ".broken", "old");
    dir.write(std::string(SettingsStore::kFileName) + ".broken-mine", "mine");
    dir.write(SettingsStore::kFileName, "junk");
    store.reload();
    EXPECT_EQ(store.getInt("level", 1), 1);
    EXPECT_EQ(*FileUtils::readFile(dir.file(std::string(SettingsStore::kFileName) + ".broken")), "old");
    EXPECT_EQ(*FileUtils::readFile(dir.file(std::string(SettingsStore::kFileName) + ".broken-mine")), "mine");
    EXPECT_EQ(*FileUtils::readFile(dir.file(keptBrokenFiles(dir).back())), "junk");
    // The store is a singleton and outlives `dir`, so it is pointed elsewhere before the test
    // ends. Each settings test closes this way; without it, a later read or save could still go to
    // this test's folder.
    store.setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, SettingsReadTheSameWithAnEditorsLineEndsAndByteOrderMark) {
    TempDir dir("editor");
    auto& store = SettingsStore::instance();
    store.setFolder(dir.path().string());
    store.setBool("silent", true);
    store.setInt("level", 2);
    ASSERT_TRUE(store.flush());
    const std::string lf = *FileUtils::readFile(store.filePath());
    std::string crlf;
    // Turns each line feed into a carriage return and line feed, as an editor on Windows may save
    // it.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& text : {bom + lf, crlf, bom + crlf}) {
        // Binary mode matters here: text mode could translate the line ends on some platforms and
        // spoil the case.
        std::ofstream(store.filePath(), std::ios::binary | std::ios::trunc) << text;
        store.reload();
        EXPECT_TRUE(store.getBool("silent", false));
        EXPECT_EQ(store.getInt("level", 1), 2);
        // Reading the right values is not enough. A file that is merely accepted must also not be
        // set aside as broken.
        EXPECT_TRUE(keptBrokenFiles(dir).empty());
    }
    // A lone carriage return, or a mark in the middle, is still not the file.
    std::map<std::string, std::string> values;
    // The same bytes that are fine at a line end or at the start of the file are put after the
    // fifth byte here, so the tolerance cannot be a plain stripping of them wherever they occur.
    EXPECT_FALSE(SettingsStore::parse(SettingsStore::kDefaultHeader, lf.substr(0, 5) + "\r" + lf.substr(5), values));
    EXPECT_FALSE(SettingsStore::parse(SettingsStore::kDefaultHeader, lf.substr(0, 5) + bom + lf.substr(5), values));
    store.setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, SettingsFileOverTheSizeCapIsKeptAsideUnread) {
    TempDir dir("huge");
    auto& store = SettingsStore::instance();
    store.setFolder(dir.path().string());
    // 3 GB, sparse: reading it whole would take seconds and gigabytes.
    for (const std::uintmax_t size : {std::uintmax_t{SettingsStore::kMaxFileBytes} + 1, std::uintmax_t{3} << 30}) {
        // resize_file() needs an existing file, so an empty one is made first and then stretched
        // with zeros. The sizes are one byte over the cap, for the exact limit, and 3221225472
        // bytes, which also exceeds a signed 32-bit count.
        dir.write(SettingsStore::kFileName, "");
        std::filesystem::resize_file(store.filePath(), size);
        store.reload();
        EXPECT_EQ(store.getInt("level", 1), 1);
        EXPECT_FALSE(std::filesystem::exists(store.filePath()));
        const std::vector<std::string> kept = keptBrokenFiles(dir);
        ASSERT_FALSE(kept.empty());
        // The full size shows that the file was set aside as it was, not cut down to the cap.
        EXPECT_EQ(std::filesystem::file_size(dir.file(kept.back())), size);
        // With the huge file out of the way the store must work normally again: save, then read
        // back.
        store.setInt("level", 2);
        ASSERT_TRUE(store.flush());
        store.reload();
        EXPECT_EQ(store.getInt("level", 1), 2);
    }
    store.setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, ABrokenSettingsFileThatCannotBeKeptAsideIsNeverSavedOver) {
    TempDir dir("stuck");
    dir.write(SettingsStore::kFileName, "junk");
    ::chmod(dir.path().c_str(), 0755);
    // The folder becomes read-only for us: as root, by acting as nobody for a while.
    const bool root = ::geteuid() == 0;
    // Permission bits do not hold root back, so as root the effective user is changed instead. The
    // folder has mode 0755, which lets that user read but not create or rename. The real user
    // stays root, so the switch back to 0 is allowed. A failed ASSERT in here leaves only the
    // lambda, not the test.
    auto lock = [&](bool locked) {
        if (root) {
            ASSERT_EQ(::seteuid(locked ? 65534 : 0), 0);
        } else {
            // 0555 still allows listing the folder and reading the file; only creating, renaming
            // and deleting entries are barred.
            ASSERT_EQ(::chmod(dir.path().c_str(), locked ? 0555 : 0755), 0);
        }
    };
    auto& store = SettingsStore::instance();
    // The messages are what is examined here, so the quiet set by SetUp is lifted until they have
    // been captured.
    setLogQuiet(false);
    lock(true);
    testing::internal::CaptureStderr();
    store.setFolder(dir.path().string());
    EXPECT_EQ(store.getInt("level", 1), 1);
    store.setInt("level", 2);
    // Saving is refused twice over. The first failure must not make the store forget that the junk
    // is still in place, or the second flush would write over it.
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    const std::string said = testing::internal::GetCapturedStderr();
    lock(false);
    EXPECT_NE(said.find("could not be kept aside"), std::string::npos) << said;
    // The log must not claim that the file was kept when the rename failed.
    EXPECT_EQ(said.find("file is kept as"), std::string::npos) << said;
    EXPECT_EQ(*FileUtils::readFile(store.filePath()), "junk");
    EXPECT_TRUE(keptBrokenFiles(dir).empty());

    // Once it can be kept aside, the next save does that first.
    testing::internal::CaptureStderr();
    // No value is set again before this call. The level 2 from the failed saves is still pending
    // in memory, and this flush sets the junk aside first and then writes it.
    EXPECT_TRUE(store.flush());
    // Ends the capture and drops the text, which just keeps the expected message out of the test
    // output.
    testing::internal::GetCapturedStderr();
    setLogQuiet(true);
    const std::vector<std::string> kept = keptBrokenFiles(dir);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(*FileUtils::readFile(dir.file(kept[0])), "junk");
    store.reload();
    EXPECT_EQ(store.getInt("level", 1), 2);
    store.setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, ASettingsFolderThatIsAFileIsSaidToBeNoDirectory) {
    // The data folder's path, or a folder above it, is a plain file: the
    // reason given is that one, not a broken settings file or taken names.
    TempDir dir("folder-file");
    dir.write("data", "a file, not a folder");
    auto& store = SettingsStore::instance();
    // The second folder lies below the plain file, so it cannot exist or be created. In both cases
    // the message has to name the folder that was asked for.
    for (const std::string& folder : {dir.file("data"), dir.file("data") + "/pelmora"}) {
        setLogQuiet(false);
        testing::internal::CaptureStderr();
        store.setFolder(folder);
        EXPECT_EQ(store.getInt("level", 1), 1);
        store.setInt("level", 2);
        EXPECT_FALSE(store.flush());
        const std::string said = testing::internal::GetCapturedStderr();
        setLogQuiet(true);
        EXPECT_NE(said.find(folder + " is not a directory"), std::string::npos) << said;
        EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;  // the failed save's own reason
        // The search for a free name to keep a file under fails here too, but giving that as the
        // cause would send the reader after the wrong problem.
        EXPECT_EQ(said.find("taken"), std::string::npos) << said;
        EXPECT_EQ(said.find("kept aside"), std::string::npos) << said;
        EXPECT_EQ(*FileUtils::readFile(dir.file("data")), "a file, not a folder");
    }
    store.setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, SettingsReadOnlyAPlainFileAndWriteOnlyTheirOwn) {
    TempDir dir("plain");
    auto& store = SettingsStore::instance();
    // A pipe under the settings name would block a reader: it counts as broken.
    ASSERT_EQ(::mkfifo(dir.file(SettingsStore::kFileName).c_str(), 0600), 0);
    store.setFolder(dir.path().string());
    // Opening a pipe for reading waits until somebody opens it for writing, and nobody does here.
    // A store that tried would hang on this line instead of failing.
    EXPECT_EQ(store.getInt("level", 1), 1);
    // Whatever stands at a temporary name - a link, a folder, a file left by a
    // killed save - is neither written through nor in the way.
    const std::string oldTemp = store.filePath() + ".tmp";
    // A save that opened the fixed name ".tmp" would follow the link and overwrite victim.txt, so
    // its contents are the evidence.
    dir.write("victim.txt", "precious");
    ASSERT_EQ(::symlink(dir.file("victim.txt").c_str(), oldTemp.c_str()), 0);
    // Puts a folder with something in it at another temporary name, so it can be neither opened as
    // a file nor removed by a plain delete.
    dir.write(std::string(SettingsStore::kFileName) + ".tmp-aaaaaa/inside.txt", "x");
    // The level changes on each pass, so every flush has something new to write.
    for (int level : {2, 1, 2}) {
        store.setInt("level", level);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(*FileUtils::readFile(dir.file("victim.txt")), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(oldTemp));
    // symlink_status() does not follow links, so this looks at the settings entry itself: a
    // regular file now stands where the pipe was.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(store.filePath())));
    store.reload();
    EXPECT_EQ(store.getInt("level", 1), 2);

    // The temporary files of killed saves go once they are clearly stale.
    const std::string stale = store.filePath() + ".tmp-stale1", fresh = store.filePath() + ".tmp-fresh1";
    // TempDir::write() takes a name relative to the folder, hence just the file name of the full
    // path.
    dir.write(std::filesystem::path(stale).filename().string(), "half");
    dir.write(std::filesystem::path(fresh).filename().string(), "half");
    // Age is judged by the modification time. Set back an hour, this file counts as left over,
    // while the other, just written, might belong to a save still under way and has to stay.
    std::filesystem::last_write_time(stale, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    store.reload();
    EXPECT_EQ(store.getInt("level", 1), 2);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    store.setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, SettingsWithoutAFolderLastForTheRun) {
    TempDir dir("memory");
    const std::filesystem::path before = std::filesystem::current_path();
    // Works from inside the empty folder, so that a file written under a relative name, as an
    // empty folder setting might produce, would show up in the check below.
    std::filesystem::current_path(dir.path());
    auto& store = SettingsStore::instance();
    store.setFolder("");
    EXPECT_TRUE(store.isInMemoryOnly());
    EXPECT_EQ(store.filePath(), "");
    store.setInt("level", 2);
    // Having nowhere to write is not a failure here: flush() succeeds and the value stays in
    // memory.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.getInt("level", 1), 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // The working directory belongs to the whole process, so it is put back before the folder goes
    // and other tests run.
    std::filesystem::current_path(before);
    store.setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, SettingsFileIsNeverBrokenByAKill) {
    TempDir dir("kill");
    const std::string folder = dir.path().string();
    // The fixed seed repeats the same delays in each run, from 0.2 to 20 milliseconds, though
    // where in a save the kill lands still depends on the scheduler.
    std::mt19937 random(12345);
    bool written = false;
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto& store = SettingsStore::instance();
            store.setFolder(folder);
            // The child does not leave this loop, so it cannot fall through into the rest of the
            // tests; only the kill ends it.
            for (int i = 0;; ++i) {
                // Level and counter come from the same i and are flushed together, so a file pairs
                // them by a rule the parent can check.
                store.setInt("level", i % 2 + 1);
                store.setBool("silent", i % 3 == 0);
                store.setInt("counter", i);
                store.flush();
            }
        }
        ::usleep(std::uniform_int_distribution<int>(200, 20000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        auto& store = SettingsStore::instance();
        store.setFolder(folder);
        // On a loaded machine a child may be killed before its first save, in
        // any round; once a file is there, every kill must leave a whole one.
        if (!written && !std::filesystem::exists(store.filePath())) continue;
        // From here on a missing file is a failure as well, for a save may not leave a moment in
        // which the old file is gone and the new one not yet there.
        written = true;
        const std::optional<std::string> text = FileUtils::readFile(store.filePath());
        ASSERT_TRUE(text);
        std::map<std::string, std::string> values;
        ASSERT_TRUE(SettingsStore::parse(SettingsStore::kDefaultHeader, *text, values)) << "round " << round;
        const int counter = store.getInt("counter", -1);
        // Both values must come from one save: counter 7 goes with level 2, counter 8 with level
        // 1.
        EXPECT_EQ(store.getInt("level", 0), counter % 2 + 1);
    }
    EXPECT_TRUE(written) << "no child lived long enough to save once";
    SettingsStore::instance().setFolder("/nonexistent-root-folder/x");
}

TEST_F(ResourcesTest, LanguageComesFromTheLocale) {
    // Region, script and encoding are dropped, whether set off by an underscore, a hyphen or a
    // dot. "C" and "POSIX" name no language and read as English.
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {{"zh_CN.UTF-8", "zh"}, {"zh_TW", "zh"}, {"zh-Hant-HK", "zh"}, {"ja_JP", "ja"},
                 {"fr", "fr"},          {"C", "en"},     {"POSIX", "en"},     {"en_GB.utf8", "en"}};
    for (const Case& c : cases) {
        Device::setLanguageOverride(c.locale);
        EXPECT_EQ(Device::getLanguageCode(), c.language) << c.locale;
    }
    Device::setLanguageOverride("");
}

TEST_F(ResourcesTest, RandomIntsStayInRangeAndCoverIt) {
    Random::seed(7);
    int counts[25] = {};
    for (int i = 0; i < 25000; ++i) {
        const int v = Random::intInclusive(-12, 12);
        // These two must stop the test, because the value is used as an array index just below:
        // -12 goes to 0 and 12 to 24.
        ASSERT_GE(v, -12);
        ASSERT_LE(v, 12);
        ++counts[v + 12];
    }
    // 25000 draws over 25 values make 1000 each on average, with a standard deviation of about 31.
    // The margin of 150 is nearly five of those, and the fixed seed makes the outcome repeatable.
    for (int c : counts) EXPECT_NEAR(c, 1000, 150);
    EXPECT_EQ(Random::intInclusive(3, 3), 3);
}

// The engine's draws are fixed by the language; the mapping to a range is ours, so
// these values hold on every platform and C++ library (the browser build included).
TEST_F(ResourcesTest, RandomIntsAreTheSameOnEveryPlatform) {
    // All the draws below come from one seeded sequence, so adding, removing or reordering a call
    // changes the values after it.
    Random::seed(1);
    std::vector<int> drawn;
    for (int i = 0; i < 8; ++i) drawn.push_back(Random::intInclusive(1, 5));
    drawn.push_back(Random::intInclusive(-12, 12));
    drawn.push_back(Random::intInclusive(210, 258));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus is applied. This range holds 2^32 values, a count that overflows 32 bits, so it
    // tries the mapping at its widest.
    drawn.push_back(Random::intInclusive(-2147483647 - 1, 2147483647));
    EXPECT_EQ(drawn, std::vector<int>({1, 5, 5, 4, 4, 4, 2, 2, -3, 255, -1750892400}));
}

}  // namespace
