// pelmora-sim: the real game headless, an autopilot, course maps and the
// level-to-level flow check.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "core/Levels.h"

namespace {

// Turns the command line into the options of one command and returns that command's result as the
// exit code. main picks the command by the first word; the command's parser then walks the rest
// through Args, and small value parsers check each text and its range before it reaches the
// options struct. Bad input is thrown as Usage from wherever it is found and caught in main alone,
// which prints the message with this text. Rules that span several options are checked after the
// parser's loop, so the options may come in either order.
const char* const kUsage =
    "usage:\n"
    "  pelmora-sim play --level 1|2 [--seed N] [--lang en|zh]\n"
    "                   [--autopilot | --taps FILE | --random-taps PER_SECOND]\n"
    "                   [--max-seconds S] [--frames-out DIR [--every K] [--size WxH]]\n"
    "                   [--save-taps FILE] [--record-sound FILE.raw] [--verbose]\n"
    "  pelmora-sim map --level 1|2 --out FILE.png [--autopilot] [--seed N] [--outlines]\n"
    "  pelmora-sim trial --level 1|2 [--jitter-ms S] [--min-tap-interval-ms M] [--reaction-ms T]\n"
    "                    [--horizon screen|FRAMES] [--max-taps-per-second R] [--runs K] [--seed S0]\n"
    "                    [--flat-floors] [--jobs N] [--margins 6,4,3,2,1,0.5] [--room-cap POINTS]\n"
    "      K games on the seeds S0, S0+1, ... by a person who plays the autopilot's\n"
    "      line with S ms of timing error, taps at least M ms apart, reacts in T ms\n"
    "      and sees what the screen shows (33, 133, 200, screen, no second cap, 40, 1;\n"
    "      --jobs: processes at once, one per core by default)\n"
    "  pelmora-sim flow [--seed N]\n"
    "  pelmora-sim demo-plans --out DIR   (the winning plans that pelmora --demo plays)\n"
    "autopilot options (play, map): --margin POINTS (room kept to anything solid, 3),\n"
    "  --beam N (lines kept per candy count, 100), --max-taps-per-second R (no limit),\n"
    "  --min-tap-interval-ms M (0), --reaction-ms T (0), --horizon screen|FRAMES (0: to the flag)\n"
    "common options: --assets DIR (the built game assets), --verbose\n";

// Thrown by value for a command line that cannot be used. It does not derive from std::exception,
// so only a handler that names it, or a catch-all, stops it. The message carries no program name,
// since main puts that in front.
struct Usage {
    std::string message;
};

// A cursor over argv, which it points into and does not own. Reading a word moves past it, so a
// value that has been taken is not looked at again as an option.
class Args {
public:
    Args(int argc, char** argv, int first) : _argc(argc), _argv(argv), _i(first) {}
    bool more() const { return _i < _argc; }
    // Has no bounds check of its own: call it only after more() has returned true, as the parsers'
    // loops do.
    std::string next() { return _argv[_i++]; }
    // Takes the following word whatever it looks like, so a negative number such as -5 reaches the
    // range check instead of passing for an option. The flag serves only the message.
    std::string value(const std::string& flag) {
        if (_i >= _argc) throw Usage{flag + " needs a value"};
        return _argv[_i++];
    }

private:
    int _argc;
    char** _argv;
    int _i;
};

// 64 bits whatever the width of long (32 bits in wasm): a seed goes up to 2^32 - 1.
std::int64_t integer(const std::string& flag, const std::string& text, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    // from_chars skips no leading blanks, accepts no plus sign and ignores the locale. It stops at
    // the first character that does not fit: "12x" gives 12 with end on the x, which the
    // comparison with the text's end below refuses. A number too big for 64 bits comes back as an
    // error in ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        throw Usage{flag + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                    ", not '" + text + "'"};
    return v;
}

double number(const std::string& flag, const std::string& text, double lo, double hi) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The empty text needs its own test, because strtod then leaves end on the terminating zero,
    // just as after a complete number. The range is written as a negated "inside" because strtod
    // also reads "nan", for which both comparisons are false; testing v < lo || v > hi would let
    // it through.
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi))
        throw Usage{flag + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                    text + "'"};
    return v;
}

/// Taps a second: a tap can come in every frame at most.
int tapRate(const std::string& text) {
    return static_cast<int>(integer("--max-taps-per-second", text, 1, 60));
}

/// "6,4,3": margins in points, widest first.
std::vector<float> margins(const std::string& text) {
    std::vector<float> out;
    std::size_t at = 0;
    // The <= lets an empty last piece be seen and refused by number(), so "6," and an empty text
    // both fail and the list returned has at least one entry. With "6,4" (size 3), at goes 0, 2,
    // 4: the pieces are "6" and "4", and 4 ends the loop.
    while (at <= text.size()) {
        // Without a further comma find gives npos, which min cuts down to the end of the text.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const float m = static_cast<float>(number("--margins", text.substr(at, comma - at), 0.0, 40.0));
        // Equal neighbours pass; only a margin wider than the one before it is refused.
        if (!out.empty() && m > out.back()) throw Usage{"--margins go from the widest to the narrowest"};
        out.push_back(m);
        at = comma + 1;
    }
    return out;
}

/// Milliseconds from one tap to the next at least: up to a second.
double tapInterval(const std::string& text) { return number("--min-tap-interval-ms", text, 0.0, 1000.0); }

double reaction(const std::string& text) { return number("--reaction-ms", text, 0.0, 2000.0); }

/// "screen": what the screen shows; a number: frames; 0: to the flag.
int horizon(const std::string& text) {
    // The constant is -1, outside the 0 to 100000 accepted below, so no typed number can be
    // mistaken for it.
    if (text == "screen") return sim::kScreenHorizon;
    return static_cast<int>(integer("--horizon", text, 0, 100000));
}

int level(const std::string& text) { return static_cast<int>(integer("--level", text, 1, LEVEL_COUNT)); }

std::uint32_t seed(const std::string& text) {
    // The range is checked in 64 bits before the cast, so the cast cannot wrap a value round to
    // another seed.
    return static_cast<std::uint32_t>(integer("--seed", text, 0, 4294967295LL));
}

std::string language(const std::string& text) {
    if (text != "en" && text != "zh") throw Usage{"--lang is en or zh, not '" + text + "'"};
    return text;
}

engine::Size frameSize(const std::string& text) {
    // Splits at the first x. In "720x1280x3" the second part is "1280x3", which integer() refuses.
    // Whole numbers up to 8192 fit a float exactly.
    const auto x = text.find('x');
    if (x == std::string::npos) throw Usage{"--size is WxH, such as 720x1280, not '" + text + "'"};
    const std::int64_t w = integer("--size", text.substr(0, x), 16, 8192);
    const std::int64_t h = integer("--size", text.substr(x + 1), 16, 8192);
    return engine::Size(static_cast<float>(w), static_cast<float>(h));
}

/// The options of the autopilot's pace and knowledge, which play, map and
/// trial all take; false when `a` is none of them.
bool pilotOption(const std::string& a, Args& args, sim::PilotOptions& o) {
    // The value is read only in the branch that matches, so a false return leaves args where it
    // was and the caller can go on to try its other options.
    if (a == "--max-taps-per-second") o.maxTapsPerSecond = tapRate(args.value(a));
    else if (a == "--min-tap-interval-ms") o.minTapIntervalMs = tapInterval(args.value(a));
    else if (a == "--reaction-ms") o.reactionMs = reaction(args.value(a));
    else if (a == "--horizon") o.horizon = horizon(args.value(a));
    else return false;
    return true;
}

/// --margin and --beam, which play and map take; false when `a` is neither.
bool autopilotOption(const std::string& a, Args& args, sim::PilotOptions& o) {
    if (a == "--margin") o.margin = static_cast<float>(number(a, args.value(a), 0.0, 40.0));
    else if (a == "--beam") o.beam = static_cast<int>(integer(a, args.value(a), 10, 5000));
    else return false;
    return true;
}

int play(Args& args) {
    sim::PlayOptions o;
    bool haveLevel = false;
    // Counts the uses of the three tap sources, not the different ones, so the same one given
    // twice also makes 2. None at all is accepted.
    int modes = 0;
    bool sawEvery = false, sawSize = false;
    // Keeps the last flag that pilotOption took, so that the check after the loop can name it.
    std::string planning;  // an option of the autopilot's
    while (args.more()) {
        const std::string a = args.next();
        // The comma joins both assignments into one statement, which keeps the else-if chain free
        // of braces. haveLevel is set only when level() has not thrown.
        if (a == "--level") o.level = level(args.value(a)), haveLevel = true;
        else if (a == "--seed") o.seed = seed(args.value(a));
        else if (a == "--lang") o.language = language(args.value(a));
        else if (a == "--assets") o.assets = args.value(a);
        else if (a == "--autopilot") o.autopilot = true, ++modes;
        else if (a == "--taps") o.tapsFile = args.value(a), ++modes;
        else if (a == "--random-taps") o.randomTaps = number(a, args.value(a), 0.0, 60.0), ++modes;
        else if (a == "--max-seconds") o.maxSeconds = number(a, args.value(a), 0.0, 3600.0);
        else if (a == "--frames-out") o.framesOut = args.value(a);
        else if (a == "--every") o.every = static_cast<int>(integer(a, args.value(a), 1, 100000)), sawEvery = true;
        else if (a == "--size") o.size = frameSize(args.value(a)), sawSize = true;
        else if (a == "--save-taps") o.saveTaps = args.value(a);
        else if (a == "--record-sound") o.recordSound = args.value(a);
        else if (autopilotOption(a, args, o.pilot)) continue;
        else if (pilotOption(a, args, o.pilot)) planning = a;
        else if (a == "--verbose") o.verbose = true;
        else throw Usage{"play: unknown option '" + a + "'"};
    }
    if (!haveLevel) throw Usage{"play needs --level 1 or --level 2"};
    // Checked here and not in the loop, so that "--reaction-ms 200 --autopilot" works as well as
    // the reverse.
    if (!planning.empty() && !o.autopilot) throw Usage{planning + " goes with --autopilot"};
    if (modes > 1) throw Usage{"play takes one of --autopilot, --taps and --random-taps"};
    if (sawEvery && o.framesOut.empty()) throw Usage{"--every goes with --frames-out"};
    (void)sawSize;
    return sim::runPlay(o);
}

int map(Args& args) {
    sim::MapOptions o;
    bool haveLevel = false;
    while (args.more()) {
        const std::string a = args.next();
        if (a == "--level") o.level = level(args.value(a)), haveLevel = true;
        else if (a == "--seed") o.seed = seed(args.value(a));
        else if (a == "--out") o.out = args.value(a);
        else if (a == "--autopilot") o.autopilot = true;
        else if (a == "--outlines") o.outlines = true;
        else if (autopilotOption(a, args, o.pilot) || pilotOption(a, args, o.pilot)) continue;
        else if (a == "--lang") o.language = language(args.value(a));
        else if (a == "--assets") o.assets = args.value(a);
        else if (a == "--verbose") o.verbose = true;
        else throw Usage{"map: unknown option '" + a + "'"};
    }
    if (!haveLevel) throw Usage{"map needs --level 1 or --level 2"};
    // An empty name given with --out counts as missing too.
    if (o.out.empty()) throw Usage{"map needs --out FILE.png"};
    return sim::runMap(o);
}

int trial(Args& args) {
    // The defaults below must be set before the loop, so that what the command line says overrides
    // them. The margins are a list here, replaced as a whole by --margins; autopilotOption is not
    // called, so --margin and --beam are unknown to this command.
    sim::TrialOptions o;
    // The trial's player is a person, not the autopilot at its best: one
    // thumb's pace, a reaction time, and plans that see what the screen shows
    // (no cap on taps a second beside it: 133 ms allows no more than 8).
    o.pilot.minTapIntervalMs = sim::kThumbIntervalMs;
    o.pilot.reactionMs = sim::kReactionMs;
    o.pilot.horizon = sim::kScreenHorizon;
    // His taps slip, so his lines keep their room all along, not only at
    // their end, and more room counts as safer further out than for the
    // autopilot's exact taps; a plan that finds no way at one margin tries
    // the next, down to half a point; and every slip is planned for anew,
    // however many there are.
    o.pilot.margins = {6.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.5f};
    o.pilot.roomCap = 80.0f;
    o.pilot.pathRoom = true;
    // 1073741824, which still fits a 32-bit int and is in effect no limit.
    o.pilot.maxReplans = 1 << 30;
    bool haveLevel = false;
    while (args.more()) {
        const std::string a = args.next();
        if (a == "--level") o.level = level(args.value(a)), haveLevel = true;
        else if (a == "--jitter-ms") o.jitterMs = number(a, args.value(a), 0.0, 1000.0);
        else if (pilotOption(a, args, o.pilot)) continue;
        else if (a == "--runs") o.runs = static_cast<int>(integer(a, args.value(a), 1, 100000));
        else if (a == "--seed") o.seed = seed(args.value(a));
        else if (a == "--flat-floors") o.flatFloors = true;
        else if (a == "--room-cap") o.pilot.roomCap = static_cast<float>(number(a, args.value(a), 1.0, 1000.0));
        else if (a == "--margins") o.pilot.margins = margins(args.value(a));
        else if (a == "--jobs") o.jobs = static_cast<int>(integer(a, args.value(a), 1, 1024));
        else if (a == "--lang") o.language = language(args.value(a));
        else if (a == "--assets") o.assets = args.value(a);
        else if (a == "--verbose") o.verbose = true;
        else throw Usage{"trial: unknown option '" + a + "'"};
    }
    if (!haveLevel) throw Usage{"trial needs --level 1 or --level 2"};
    return sim::runTrial(o);
}

// Takes no level or seed: runDemoPlans goes through levels 1 and 2 itself and asks DemoPlayer for
// the seeds.
int demoPlans(Args& args) {
    sim::DemoPlanOptions o;
    while (args.more()) {
        const std::string a = args.next();
        if (a == "--out") o.out = args.value(a);
        else if (a == "--assets") o.assets = args.value(a);
        else if (a == "--verbose") o.verbose = true;
        else throw Usage{"demo-plans: unknown option '" + a + "'"};
    }
    if (o.out.empty()) throw Usage{"demo-plans needs --out DIR"};
    return sim::runDemoPlans(o);
}

// Nothing is required here. The seed is the first of four in a row: runFlow uses seed, seed + 1,
// seed + 2 and seed + 3 for the levels it brings in, so runs with neighbouring seeds share
// courses' seeds.
int flow(Args& args) {
    sim::FlowOptions o;
    while (args.more()) {
        const std::string a = args.next();
        if (a == "--seed") o.seed = seed(args.value(a));
        else if (a == "--assets") o.assets = args.value(a);
        else if (a == "--lang") o.language = language(args.value(a));
        else if (a == "--verbose") o.verbose = true;
        else throw Usage{"flow: unknown option '" + a + "'"};
    }
    return sim::runFlow(o);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Must come before argv[1] is read: without a command that entry is a null pointer, from
        // which no string can be made.
        if (argc < 2) throw Usage{"a command is needed"};
        const std::string command = argv[1];
        Args args(argc, argv, 2);
        if (command == "play") return play(args);
        if (command == "map") return map(args);
        if (command == "flow") return flow(args);
        if (command == "trial") return trial(args);
        if (command == "demo-plans") return demoPlans(args);
        // Help that was asked for goes to stdout and counts as success, while the same text after
        // an error goes to stderr. It is recognised only as the first word; "play --help" ends as
        // an unknown option of play.
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return sim::kExitOk;
        }
        throw Usage{"unknown command '" + command + "'"};
    } catch (const Usage& u) {
        std::fprintf(stderr, "pelmora-sim: %s\n%s", u.message.c_str(), kUsage);
        return sim::kExitUsage;
    }
}
