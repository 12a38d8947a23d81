// A full paint of a 2 646 000-sample sine sweep at zoom 0 into a 1920 x 1080 client area, against
// a plain min/max scan of the same bytes in the same run; and one step of a selection drag over
// the same full view, which inverts only the columns that changed. Each iteration times the
// operation and then its reference from the same cache state; "ratio" is the quotient of their
// medians, and the counters in milliseconds are the medians themselves.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "program_harness.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "platform/testing.h"
#include "resources/resource_tables.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "view/selection_highlight.h"
#include "view/view_geometry.h"
#include "view/waveform_painting.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int32_t kFull = 2646000;
constexpr int kWidth = 1920, kHeight = 1080;

double seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A full-scale sweep from 20 Hz to 5 kHz at 44 100 samples per second: every column of the
// window spans nearly the whole height, the most line drawing a paint can have.
void fillSweep() {
    double phase = 0.0;
    for (std::int32_t i = 0; i < kFull; ++i) {
        const double f = 20.0 * std::pow(250.0, static_cast<double>(i) / kFull);
        phase += 6.28318530717959 * f / 44100.0;
        SampleBuffer[i] = static_cast<std::uint8_t>(128 + 127 * std::sin(phase));
    }
    sampleCount = kFull;
}

// The reference: the smallest and largest byte of the sound, one plain pass.
void minMaxScan(std::uint8_t& lowest, std::uint8_t& highest) {
    std::uint8_t lo = 255, hi = 0;
    for (std::int32_t i = 0; i < sampleCount; ++i) {
        lo = std::min(lo, SampleBuffer[i]);
        hi = std::max(hi, SampleBuffer[i]);
    }
    lowest = lo;
    highest = hi;
}

// Shows what the previous iteration drew (untimed) and brings the samples into the same cache
// state before each timed part.
void settle() {
    ProcessPendingMessages();
    std::uint64_t sum = 0;
    for (std::int32_t i = 0; i < sampleCount; i += 64) sum += SampleBuffer[i];
    benchmark::DoNotOptimize(sum);
}

void report(benchmark::State& state, const std::vector<double>& op, const std::vector<double>& ref, const char* opName,
            const char* refName) {
    const double a = median(op), b = median(ref);
    state.counters[opName] = a * 1e3;
    state.counters[refName] = b * 1e3;
    state.counters["ratio"] = a / b;
}

void BM_PaintWaveform(benchmark::State& state) {
    const bool scale = state.range(0) != 0;
    CheckMenuItem(GetMenu(hwndMain), IDM_SCALE, scale ? MF_CHECKED : MF_UNCHECKED);
    std::vector<double> paints, scans;
    for (auto _ : state) {
        settle();
        const HDC dc = GetDC(hwndMain);
        const auto t0 = Clock::now();
        PaintWaveform(dc, viewOrigin, viewOrigin + VisibleSampleSpan());
        const auto t1 = Clock::now();
        ReleaseDC(hwndMain, dc);
        settle();
        std::uint8_t lo, hi;
        const auto t2 = Clock::now();
        minMaxScan(lo, hi);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        state.SetIterationTime(seconds(t0, t1));
        paints.push_back(seconds(t0, t1));
        scans.push_back(seconds(t2, t3));
    }
    report(state, paints, scans, "paint_ms", "scan_ms");
}

// The whole paint message: erase, waveform, scale, highlight of a selection, readout strip.
void BM_PaintMessage(benchmark::State& state) {
    CheckMenuItem(GetMenu(hwndMain), IDM_SCALE, MF_CHECKED);
    selStart = kFull / 4;
    selEnd = kFull / 2;
    std::vector<double> paints, scans;
    for (auto _ : state) {
        settle();
        RedrawWindow(hwndMain, nullptr, 0, RDW_INVALIDATE);
        const auto t0 = Clock::now();
        SendMessage(hwndMain, WM_PAINT, 0, 0);
        const auto t1 = Clock::now();
        settle();
        std::uint8_t lo, hi;
        const auto t2 = Clock::now();
        minMaxScan(lo, hi);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(lo);
        state.SetIterationTime(seconds(t0, t1));
        paints.push_back(seconds(t0, t1));
        scans.push_back(seconds(t2, t3));
    }
    selStart = selEnd = 0;
    report(state, paints, scans, "paint_ms", "scan_ms");
}

// One mouse move of a drag over the full view: the moving end advances by 40 columns' worth of
// samples; the highlight changes incrementally and the readout's selection field is rewritten.
// Its reference is the full waveform paint that the move does not do.
void BM_DragStep(benchmark::State& state) {
    CheckMenuItem(GetMenu(hwndMain), IDM_SCALE, MF_CHECKED);
    RedrawWindow(hwndMain, nullptr, 0, RDW_INVALIDATE);
    ProcessPendingMessages();
    SetCapture(hwndMain);
    SendMessage(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(100, 500));
    int x = 100;
    std::vector<double> moves, paints;
    for (auto _ : state) {
        x = x + 40 > kWidth - 10 ? 140 : x + 40;
        settle();
        const auto t0 = Clock::now();
        SendMessage(hwndMain, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(static_cast<std::uint16_t>(x), 500));
        const auto t1 = Clock::now();
        const bool repaintAsked = host::ClientOf(hwndMain)->invalid;
        settle();
        const HDC dc = GetDC(hwndMain);
        const auto t2 = Clock::now();
        PaintWaveform(dc, viewOrigin, viewOrigin + VisibleSampleSpan());
        const auto t3 = Clock::now();
        ReleaseDC(hwndMain, dc);
        if (repaintAsked) {
            state.SkipWithError("a drag step asked for a full repaint");
            break;
        }
        state.SetIterationTime(seconds(t0, t1));
        moves.push_back(seconds(t0, t1));
        paints.push_back(seconds(t2, t3));
    }
    SendMessage(hwndMain, WM_LBUTTONUP, 0, MAKELONG(static_cast<std::uint16_t>(x), 500));
    report(state, moves, paints, "move_ms", "paint_ms");
}

BENCHMARK(BM_PaintWaveform)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PaintMessage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DragStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallHost(argv[0], false);
    if (!StartProgramForBenchmark("paint_bench", kFull)) return 1;
    if (!ResizeClientTo(kWidth, kHeight)) {
        std::fprintf(stderr, "paint_bench: the client area is not %d x %d\n", kWidth, kHeight);
        return 1;
    }
    fillSweep();
    zoomLevel = 0;
    viewOrigin = 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
