// Line breaking of one long paragraph, 10,000 characters, in the shapes that
// cost most: CJK (a break between any two characters) in a box wide enough
// for a hundred of them, in a box so wide that three lines take it all (the
// most ways to place each break), one character a line, and words. The
// width callback costs what a font's does: each piece is decoded and every
// character looked up, so a layout that measured every possible line would
// show it. BM_TextLayoutFont/* measure with the game's real fonts instead.
// Each benchmark also reports the most heap the layout held at once.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "engine/text_layout.h"
#include "support/alloc_counter.h"
#include "text.h"

namespace {

constexpr int kCharacters = 10000;

/// Pixels per character, as a font's table of advances gives them.
int fontLikeWidth(std::string_view piece) {
    static const std::unordered_map<std::uint32_t, int> advances = [] {
        std::unordered_map<std::uint32_t, int> table;
        for (std::uint32_t c = 0x20; c < 0x7F; ++c) table[c] = c == ' ' ? 5 : 8 + static_cast<int>(c % 5);
        return table;
    }();
    int w = 0;
    for (const std::uint32_t c : engine::text::decodeCodes(piece)) {
        const auto it = advances.find(c);
        w += it != advances.end() ? it->second : 20;
    }
    return w;
}

std::string cjkParagraph(int characters = kCharacters) {
    // Ideographs with a comma or a full stop now and then: marks that may
    // not start a line, so not every place is a break.
    static const char* const kIdeographs[] = {"糖", "果", "太", "棒", "了", "赢", "所", "有", "关", "卡"};
    std::string text;
    for (int i = 0; i < characters; ++i) text += i % 17 == 16 ? (i % 34 == 33 ? "。" : "，") : kIdeographs[i % 10];
    return text;
}

std::string wordParagraph() {
    static const char* const kWords[] = {"Great, ", "you ", "have ", "won ", "all ", "the ", "levels! ", "Next ",
                                         "level ", "is ", "more ", "fun. "};
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < kCharacters; ++i) text += kWords[i % 12];
    text.resize(kCharacters);
    return text;
}

struct Shape {
    std::string text;
    int box;  // pixels
};

Shape shapeOf(int which) {
    switch (which) {
        case 0: return {cjkParagraph(), 100 * 20};          // a hundred ideographs a line
        case 1: return {cjkParagraph(), kCharacters * 8};   // three lines, each break free to move far
        case 2: return {cjkParagraph(), 25};                // one ideograph a line
        default: return {wordParagraph(), 600};             // some sixty letters a line
    }
}

void report(benchmark::State& state, const std::vector<std::string>& lines, std::uint64_t peak,
            int characters = kCharacters) {
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["peak_heap_kb"] = static_cast<double>(peak) / 1024.0;
    state.counters["characters"] = characters;
}

void BM_TextLayout(benchmark::State& state, int which) {
    const Shape shape = shapeOf(which);
    const engine::text::WidthFunction width = fontLikeWidth;
    for (auto _ : state) benchmark::DoNotOptimize(engine::text::breakLines(shape.text, shape.box, width));
    bench::resetHeapPeak();
    const std::vector<std::string> lines = engine::text::breakLines(shape.text, shape.box, width);
    report(state, lines, bench::heapPeakAbove());
}

void BM_TextLayoutFont(benchmark::State& state, int which) {
    // The label's own path: runs of faces, SDL_ttf's widths, at 24 pixels.
    const Shape shape = shapeOf(which);
    auto& fonts = engine::sdl::FontLibrary::instance();
    const int box = shape.box * 24 / 20;
    for (auto _ : state) benchmark::DoNotOptimize(fonts.layout(shape.text, 24, box, 0));
    bench::resetHeapPeak();
    const engine::sdl::TextLayout layout = fonts.layout(shape.text, 24, box, 0);
    report(state, layout.lines, bench::heapPeakAbove());
}

void BM_TextLayoutLength(benchmark::State& state) {
    // How the cost grows: CJK a hundred ideographs a line, at several lengths.
    const int characters = static_cast<int>(state.range(0));
    const std::string text = cjkParagraph(characters);
    const engine::text::WidthFunction width = fontLikeWidth;
    for (auto _ : state) benchmark::DoNotOptimize(engine::text::breakLines(text, 100 * 20, width));
    bench::resetHeapPeak();
    const std::vector<std::string> lines = engine::text::breakLines(text, 100 * 20, width);
    report(state, lines, bench::heapPeakAbove(), characters);
}

}  // namespace

BENCHMARK(BM_TextLayoutLength)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLayout, cjk_wide, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLayout, cjk_three_lines, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLayout, cjk_one_a_line, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLayout, words, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLayoutFont, cjk_wide, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLayoutFont, words, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
