// `pelmora-sim trial`: a person's chances on a level. Each run plays one
// seed with the autopilot's line and a person's timing, thumb and eyes (see
// player.h and autopilot.h); the runs go in parallel, each in a process of
// its own, because the engine's scene controller, random engine and physics
// are one per process. A run depends only on its seed, so the result is the
// same whatever the order in which the processes finish.
//
// Most of a run's planning time goes into the guides of its course (see
// viability.h). The course a player knows by heart is the same on every
// seed, so the trial builds those guides once, before the runs start, and
// every run whose course turns out the same (its fingerprint) shares them.
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "course.h"
#include "viability.h"
#include "scenes/BaseLevelScene.h"

namespace sim {

namespace {

struct RunResult {
    bool ok = false;  ///< the run was played (false: the tool failed, see `line`)
    std::string line; ///< the run's own JSON line, or the failure
    bool won = false;
    std::string deathSlide;
    double seconds = 0;
    int taps = 0, tapsHeld = 0, earlyTapsHeld = 0;
    double closestMs = -1;  ///< the two closest taps, ms apart; negative: fewer than two
};

constexpr double kFrameMs = 1000.0 / 60.0;

const char* kindName(char kind) {
    switch (kind) {
        case 'g': return "floor";
        case 'c': return "cloud";
        case 'o': return "obstacle";
        case 'f': return "flag";
        default: return "";
    }
}

/// One run, in this process: its JSON line, or "error: ..." on failure.
std::string playOne(const TrialOptions& o, std::uint32_t seed, const SharedGuides* guides) {
    Environment env;
    env.assetRoot = o.assets;
    env.language = o.language;
    std::string error;
    if (!initEnvironment(env, error)) return "error: " + error;
    std::string line;
    {
        const engine::Size size(384, 682);
        LevelDriver driver;
        driver.pilot = o.pilot;
        driver.guides = guides;
        driver.jitterMs = o.jitterMs;
        driver.playerSeed = seed;
        driver.verbose = o.verbose && o.runs == 1;
        CourseRecord record;
        Session session;
        session.setFlatFloors(o.flatFloors);
        LevelRun run;
        bool ok = recordCourse(o.level, seed, size, driver.pressAge, record, error, o.flatFloors);
        driver.record = &record;
        if (ok) ok = session.launch(o.level, seed, size, false, error);
        if (ok) ok = playLevel(session, driver, run, error);
        if (!ok) {
            line = "error: seed " + std::to_string(seed) + ": " + error;
        } else {
            const bool won = run.state == GAME_STATE_WON_LEVEL || run.state == GAME_STATE_WON_FINAL;
            std::ostringstream out;
            char seconds[32], closest[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(run.frames) / 60.0);
            if (run.closestTaps > 0)
                std::snprintf(closest, sizeof closest, "%.1f", run.closestTaps * kFrameMs);
            else
                std::snprintf(closest, sizeof closest, "null");
            out << "{\"seed\": " << seed << ", \"won\": " << (won ? "true" : "false") << ", \"death\": \""
                << run.deathSlide << "\", \"hit\": \"" << kindName(run.deathKind) << "\", \"score\": " << run.score
                << ", \"taps\": " << run.taps << ", \"most_taps_in_a_second\": " << run.mostTapsInASecond
                << ", \"least_tap_interval_ms\": " << closest << ", \"taps_held\": " << run.tapsHeld
                << ", \"early_taps_held\": " << run.earlyTapsHeld << ", \"replans\": " << run.replans
                << ", \"seconds\": " << seconds << "}";
            line = out.str();
        }
    }
    shutdownEnvironment(env);
    return line;
}

/// The raw text of a field of one of our own JSON lines.
std::string fieldOf(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const auto at = json.find(key);
    if (at == std::string::npos) return "";
    std::size_t i = at + key.size(), end = i;
    if (json[i] == '"') return json.substr(i + 1, json.find('"', i + 1) - i - 1);
    while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
    return json.substr(i, end - i);
}

/// User and system time of this process (its threads) or of its children that have ended.
double cpuSeconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

RunResult parse(const std::string& line) {
    RunResult r;
    r.line = line;
    if (line.rfind("{", 0) != 0) return r;
    r.ok = true;
    r.won = fieldOf(line, "won") == "true";
    r.deathSlide = fieldOf(line, "death");
    r.seconds = std::stod(fieldOf(line, "seconds"));
    r.taps = std::stoi(fieldOf(line, "taps"));
    r.tapsHeld = std::stoi(fieldOf(line, "taps_held"));
    r.earlyTapsHeld = std::stoi(fieldOf(line, "early_taps_held"));
    const std::string closest = fieldOf(line, "least_tap_interval_ms");
    if (closest != "null") r.closestMs = std::stod(closest);
    return r;
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    int index = 0;
    std::string text;
};

/// Starts run `index` in a child process that writes its line into a pipe.
bool startChild(const TrialOptions& o, const SharedGuides* guides, int index, Child& child) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // A run ends with the trial: killed with it, it removes its settings
        // folder on the way out instead of playing on as an orphan.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::close(fds[0]);
        const std::string line = playOne(o, o.seed + static_cast<std::uint32_t>(index), guides) + "\n";
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fds[1], line.data() + done, line.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
        std::fflush(stderr);
        ::_exit(0);
    }
    ::close(fds[1]);
    child.pid = pid;
    child.fd = fds[0];
    child.index = index;
    child.text.clear();
    return true;
}

/// Closes a child's pipe, which it has closed, and waits for it to end.
void finishChild(Child& child) {
    ::close(child.fd);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
    while (!child.text.empty() && child.text.back() == '\n') child.text.pop_back();
    if (child.text.empty())
        child.text = "error: run " + std::to_string(child.index) + " ended without a result" +
                     (WIFSIGNALED(status) ? std::string(" (signal ") + std::to_string(WTERMSIG(status)) + ")" : "");
}

}  // namespace

int runTrial(const TrialOptions& o) {
    const auto t0 = std::chrono::steady_clock::now();
    // The assets are checked once here, so that a missing folder is one
    // message. The guides that every run can share are built here too, and
    // the runs inherit them with the process: what a player knows by heart,
    // when a plan may know only what the screen shows; else the course of
    // the first seed, when nothing on it moves at random (every seed's course
    // is then the same).
    SharedGuides guides;
    bool haveGuides = false;
    {
        Environment env;
        if (!startCommandEnvironment(env, o.assets, o.language)) return kExitFailure;
        const int lock = o.pilot.lockFrames();
        std::string error;
        if (o.pilot.horizon == kScreenHorizon) {
            if (!buildByHeartGuides(o.level, o.flatFloors, marginsTried(o.pilot), lock, guides, error)) {
                std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
                shutdownEnvironment(env);
                return kExitFailure;
            }
            haveGuides = true;
        } else {
            CourseRecord record;
            if (recordCourse(o.level, o.seed, engine::Size(384, 682), kLaunchPressAge, record, error, o.flatFloors) &&
                guideFingerprint(record, false) == guideFingerprint(record, true)) {
                buildSharedGuides({&record}, marginsTried(o.pilot), lock, kKnowsAll, guides);
                haveGuides = true;
            }
        }
        // (A course that cannot be recorded here fails in its run, with its message.)
        shutdownEnvironment(env);
    }
    const double guideSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double guideCpu = cpuSeconds(RUSAGE_SELF);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = std::min(o.runs, o.jobs > 0 ? o.jobs : cores);
    std::vector<RunResult> results(static_cast<std::size_t>(o.runs));
    std::vector<Child> running;
    int next = 0, done = 0;
    bool failed = false;
    while (done < o.runs) {
        while (!failed && next < o.runs && static_cast<int>(running.size()) < jobs) {
            Child c;
            if (!startChild(o, haveGuides ? &guides : nullptr, next, c)) {
                std::fprintf(stderr, "pelmora-sim: cannot start a process for run %d: %s\n", next, std::strerror(errno));
                failed = true;
                break;
            }
            running.push_back(c);
            ++next;
        }
        if (running.empty()) break;
        // Each child's pipe is read as it writes; a child is done when its pipe closes.
        std::vector<pollfd> watch;
        for (const Child& c : running) watch.push_back(pollfd{c.fd, POLLIN, 0});
        if (::poll(watch.data(), watch.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "pelmora-sim: cannot wait for the runs: %s\n", std::strerror(errno));
            return kExitFailure;
        }
        for (std::size_t i = running.size(); i-- > 0;) {
            if (!watch[i].revents) continue;
            Child& c = running[i];
            char buffer[4096];
            const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
            if (n > 0) {
                c.text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            finishChild(c);
            results[static_cast<std::size_t>(c.index)] = parse(c.text);
            if (o.verbose) std::fprintf(stderr, "pelmora-sim: run %d: %s\n", c.index, c.text.c_str());
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            ++done;
        }
    }
    if (failed || done < o.runs) return kExitFailure;

    int wins = 0, taps = 0, held = 0, earlyHeld = 0;
    double seconds = 0, closest = -1;
    std::map<std::string, int> deaths;
    for (const RunResult& r : results) {
        if (!r.ok) {
            std::fprintf(stderr, "pelmora-sim: %s\n", r.line.c_str());
            return kExitFailure;
        }
        std::printf("%s\n", r.line.c_str());
        wins += r.won;
        seconds += r.seconds;
        taps += r.taps;
        held += r.tapsHeld;
        earlyHeld += r.earlyTapsHeld;
        if (r.closestMs >= 0 && (closest < 0 || r.closestMs < closest)) closest = r.closestMs;
        if (!r.won && !r.deathSlide.empty()) ++deaths[r.deathSlide];
    }
    std::ostringstream out;
    char rate[32], total[32], jitter[32], interval[32], reaction[32], least[32];
    std::snprintf(rate, sizeof rate, "%.4f", o.runs ? static_cast<double>(wins) / o.runs : 0.0);
    std::snprintf(total, sizeof total, "%.2f", seconds);
    std::snprintf(jitter, sizeof jitter, "%g", o.jitterMs);
    std::snprintf(interval, sizeof interval, "%g", o.pilot.minTapIntervalMs);
    std::snprintf(reaction, sizeof reaction, "%g", o.pilot.reactionMs);
    if (closest >= 0)
        std::snprintf(least, sizeof least, "%.1f", closest);
    else
        std::snprintf(least, sizeof least, "null");
    const std::string horizon = o.pilot.horizon == kScreenHorizon ? "\"screen\"" : std::to_string(o.pilot.horizon);
    out << "{\"level\": " << o.level << ", \"runs\": " << o.runs << ", \"wins\": " << wins << ", \"win_rate\": " << rate
        << ", \"jitter_ms\": " << jitter << ", \"min_tap_interval_ms\": " << interval << ", \"reaction_ms\": " << reaction
        << ", \"horizon\": " << horizon << ", \"max_taps_per_second\": " << o.pilot.maxTapsPerSecond
        << ", \"flat_floors\": " << (o.flatFloors ? "true" : "false") << ", \"least_tap_interval_ms\": " << least
        << ", \"taps\": " << taps << ", \"taps_held\": " << held << ", \"early_taps_held\": " << earlyHeld
        << ", \"deaths_by_slide\": {";
    bool first = true;
    for (const auto& [slide, count] : deaths) {
        out << (first ? "" : ", ") << "\"" << slide << "\": " << count;
        first = false;
    }
    out << "}, \"seconds\": " << total << ", \"seed\": " << o.seed << "}";
    std::fflush(stderr);
    std::printf("%s\n", out.str().c_str());
    // What the time went on, for benchmarks on a busy machine: CPU seconds
    // hardly depend on what else runs.
    std::fprintf(stderr,
                 "pelmora-sim: %d runs on %d processes in %.1f s of wall time; the shared guides first, %.1f s "
                 "(%.1f s of CPU), then the runs, %.1f s of CPU\n",
                 o.runs, jobs, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                 guideSeconds, guideCpu, cpuSeconds(RUSAGE_CHILDREN));
    return kExitOk;
}

}  // namespace sim
