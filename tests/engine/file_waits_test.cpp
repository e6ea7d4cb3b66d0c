// The waits for files that come after the start: what waited runs once its
// files are there or never will be, in the order it asked, and a wait asked
// for by what ran is looked at in the same frame.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/file_waits.h"
#include "engine/await_files.h"
#include "engine/platform.h"

namespace {

using engine::platform::awaitFiles;
using engine::platform::waitingForFiles;
namespace waits = engine::platform::waits;
using waits::Arrival;

/// A platform whose files are where a test puts them; every question is noted.
struct FakeFiles {
    std::map<std::string, Arrival> where;  // a file not named here is there
    std::vector<std::vector<std::string>> asked;
    FakeFiles() {
        waits::setArrivalCheck([this](const std::vector<std::string>& files) {
            asked.push_back(files);
            for (const std::string& f : files) {
                const auto it = where.find(f);
                if (it != where.end() && it->second != Arrival::HERE) return it->second;
            }
            return Arrival::HERE;
        });
    }
    ~FakeFiles() {
        waits::clear();
        waits::setArrivalCheck(nullptr);
    }
};

TEST(FileWaits, FilesThatAreThereGoOnAtOnceAndWithoutAPlatformEveryFileIs) {
    std::vector<std::string> ran;
    awaitFiles({"a.plist"}, [&] { ran.push_back("no platform"); });
    FakeFiles files;
    awaitFiles({"a.plist", "b.plist"}, [&] { ran.push_back("here"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"no platform", "here"}));
    EXPECT_FALSE(waitingForFiles());
    EXPECT_FALSE(waits::runSettled());
}

TEST(FileWaits, WaitsRunInTheOrderAskedOnceTheirFilesCome) {
    FakeFiles files;
    files.where = {{"level_2_1.plist", Arrival::COMING}};
    std::vector<std::string> ran;
    awaitFiles({"level_1_1.plist", "level_2_1.plist"}, [&] { ran.push_back("first"); });
    // Its own files are there, but it was asked for behind one that waits.
    awaitFiles({"level_1_1.plist"}, [&] { ran.push_back("second"); });
    EXPECT_TRUE(waitingForFiles());
    EXPECT_TRUE(waits::runSettled());
    EXPECT_TRUE(ran.empty());

    files.where.clear();
    EXPECT_FALSE(waits::runSettled());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(waitingForFiles());
    // The platform was asked about every file of a wait, as it was given.
    EXPECT_EQ(files.asked.front(), (std::vector<std::string>{"level_1_1.plist", "level_2_1.plist"}));
}

TEST(FileWaits, AWaitAskedForByWhatRanIsLookedAtInTheSameFrame) {
    FakeFiles files;
    files.where = {{"a", Arrival::COMING}, {"b", Arrival::COMING}};
    std::vector<std::string> ran;
    awaitFiles({"a"}, [&] {
        ran.push_back("a");
        awaitFiles({"b"}, [&] { ran.push_back("b"); });
    });
    files.where.erase("a");
    EXPECT_TRUE(waits::runSettled()) << "b is still on its way";
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    files.where.erase("b");
    EXPECT_FALSE(waits::runSettled());
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));

    // Files that are there: the nested wait runs within the same call.
    ran.clear();
    files.where = {{"c", Arrival::COMING}};
    awaitFiles({"c"}, [&] {
        ran.push_back("c");
        awaitFiles({"d"}, [&] { ran.push_back("d"); });
    });
    files.where.clear();
    EXPECT_FALSE(waits::runSettled());
    EXPECT_EQ(ran, (std::vector<std::string>{"c", "d"}));
}

TEST(FileWaits, AFileThatWillNeverComeEndsTheWaitSoTheReaderCanNameIt) {
    FakeFiles files;
    files.where = {{"level_2_2.plist", Arrival::COMING}};
    int ran = 0;
    awaitFiles({"level_2_2.plist"}, [&] { ++ran; });
    EXPECT_TRUE(waits::runSettled());
    files.where["level_2_2.plist"] = Arrival::NEVER;
    EXPECT_FALSE(waits::runSettled());
    EXPECT_EQ(ran, 1);
    // Known never to come: the next wait on it goes on at once too.
    awaitFiles({"level_2_2.plist"}, [&] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(waitingForFiles());
}

}  // namespace
