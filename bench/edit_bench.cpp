// Delete, Duplicate Selection and Paste of 1 000 000 samples in a full sample memory of
// 2 646 000 bytes, each against memmove of the same bytes in the same run. Each iteration times
// the operation and then its reference on the same state; the counter "ratio" is their quotient.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "program_harness.h"
#include "editing/edit_operations.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "platform/testing.h"
#include "resources/resource_tables.h"
#include "shell/startup.h"
#include "view/selection_highlight.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int32_t kFull = 2646000;
constexpr std::int32_t kLength = 1000000;
constexpr std::int32_t kLow = 500000;

double seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void fillSound() {
    for (std::int32_t i = 0; i < kFull; ++i) SampleBuffer[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    sampleCount = kFull;
}

// The operation and its reference leave the same bytes and count behind (checked once, untimed).
template <class Prepare, class Op, class Reference>
bool sameResult(Prepare prepare, Op op, Reference reference) {
    static std::uint8_t expected[kFull];
    fillSound();
    prepare();
    reference();
    std::memcpy(expected, SampleBuffer, kFull);
    fillSound();
    prepare();
    op();
    return std::memcmp(expected, SampleBuffer, kFull) == 0;
}

// Handles what the readouts queued for the screen (untimed), then brings the whole sample memory
// into the same cache state before each timed part.
void warm() {
    ProcessPendingMessages();
    std::uint64_t sum = 0;
    for (std::int32_t i = 0; i < kFull; i += 64) sum += SampleBuffer[i];
    benchmark::DoNotOptimize(sum);
}

// A run of the operation against its reference: `prepare` sets the state, `op` is timed, then
// `prepare` again and `reference` is timed, each from the same cache state. The readout update
// that the operation makes once is timed on its own as well, so that "moves_ratio" tells the
// moves apart from the drawing of the readout strip.
template <class Prepare, class Op, class Reference>
void compare(benchmark::State& state, Prepare prepare, Op op, Reference reference) {
    if (!sameResult(prepare, op, reference)) {
        state.SkipWithError("the operation and memmove leave different bytes");
        return;
    }
    std::vector<double> opTimes, refTimes, readoutTimes;
    for (auto _ : state) {
        prepare();
        warm();
        const auto t0 = Clock::now();
        op();
        const auto t1 = Clock::now();
        benchmark::ClobberMemory();
        prepare();
        warm();
        const auto t2 = Clock::now();
        reference();
        const auto t3 = Clock::now();
        benchmark::ClobberMemory();
        prepare();
        warm();
        const auto t4 = Clock::now();
        UpdateReadout(0, SelectionLow(), 10);
        const auto t5 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        opTimes.push_back(seconds(t0, t1));
        refTimes.push_back(seconds(t2, t3));
        readoutTimes.push_back(seconds(t4, t5));
    }
    // Medians: the machine is shared, and a median shrugs off the runs that others disturbed.
    const double opTime = median(opTimes), refTime = median(refTimes), readoutTime = median(readoutTimes);
    state.counters["op_us"] = opTime * 1e6;
    state.counters["memmove_us"] = refTime * 1e6;
    state.counters["readout_us"] = readoutTime * 1e6;
    state.counters["ratio"] = opTime / refTime;
    state.counters["moves_ratio"] = (opTime - readoutTime) / refTime;
}

void BM_Delete(benchmark::State& state) {
    fillSound();
    compare(
        state,
        [] {
            sampleCount = kFull;
            selStart = kLow;
            selEnd = kLow + kLength;
        },
        [] { DeleteSelection(); },
        [] { std::memmove(SampleBuffer + kLow, SampleBuffer + kLow + kLength, kFull - kLow - kLength); });
}

void BM_DuplicateSelection(benchmark::State& state) {
    fillSound();
    compare(
        state,
        [] {
            sampleCount = kFull;
            selStart = kLow;
            selEnd = kLow + kLength;
        },
        [] { OpenGap(); },
        // The buffer is full: what moves up beyond the capacity is lost.
        [] { std::memmove(SampleBuffer + kLow + kLength, SampleBuffer + kLow, kFull - kLow - kLength); });
}

void BM_Paste(benchmark::State& state) {
    fillSound();
    // The clipboard holds 1 000 000 samples.
    selStart = 0;
    selEnd = kLength;
    if (!CopyToClipboard()) {
        state.SkipWithError("no clipboard");
        return;
    }
    static std::uint8_t outside[kLength];
    std::memcpy(outside, SampleBuffer, kLength);
    compare(
        state,
        [] {
            sampleCount = kFull;
            selStart = selEnd = kLow;
        },
        [] { PasteFromClipboard(); },
        [] {
            std::memmove(SampleBuffer + kLow + kLength, SampleBuffer + kLow, kFull - kLow - kLength);
            std::memmove(SampleBuffer + kLow, outside, kLength);
        });
}

BENCHMARK(BM_Delete)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateSelection)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paste)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallHost(argv[0], false);
    if (!StartProgramForBenchmark("edit_bench", kFull)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
