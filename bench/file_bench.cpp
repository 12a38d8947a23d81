// Open plus save of a one-minute sound (2 646 000 samples) against a copy of the same file by
// an independent sound tool (`sox in.wav out.wav`), measured in the same run. The counter
// "ratio" is Sonquill's time over the tool's: below 1 means Sonquill is faster.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/sound_document.h"
#include "files/sound_files.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "platform/testing.h"
#include "resources/resource_tables.h"
#include "shell/startup.h"
#include "program_harness.h"

namespace {

// 60 seconds at 44 100 samples per second make 2 646 000, one byte each at 8 bits mono. The sox
// command in main has to produce this length, or the check after the open ends the run.
constexpr std::int32_t kSamples = 2646000;
std::string workDir, input, output, soxOutput;

bool startProgram(const char* argv0) {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and outlast this call.
    static int argc = 1;
    static char name[] = "file_bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    platform::InstallHost(argv0, false);
    return StartProgram(std::string(SONQUILL_SOURCE_DIR) + "/src/resources/sonquill");
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_OpenAndSaveAgainstSoxCopy(benchmark::State& state) {
    double soxTotal = 0.0, oursTotal = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        platform::testing::Reset();
        platform::testing::SetStrict(true);
        // The answer is queued before OpenDocument, which gets its path from the file dialog;
        // nobody is there to choose a file by hand.
        platform::testing::AnswerNextFileDialog(input);
        OpenDocument();
        const int saved = SaveFile(output.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        // An iteration counts only if the expected number of samples was loaded, the save returned
        // 1 and no message box came up. Otherwise the time of a failure path would pass for a fast
        // run.
        if (sampleCount != kSamples || saved != 1 || !platform::testing::Boxes().empty()) {
            state.SkipWithError("the open or the save failed");
            break;
        }
        const std::string command = "sox '" + input + "' '" + soxOutput + "'";
        const auto t2 = std::chrono::steady_clock::now();
        // This time includes starting a shell and the sox process, whereas the program under test
        // is already running when its own part is timed.
        const int status = std::system(command.c_str());
        const auto t3 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("sox failed");
            break;
        }
        state.SetIterationTime(seconds(t1 - t0));
        oursTotal += seconds(t1 - t0);
        soxTotal += seconds(t3 - t2);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && soxTotal > 0) {
        state.counters["sonquill_ms"] = oursTotal / n * 1e3;
        state.counters["sox_ms"] = soxTotal / n * 1e3;
        // Both sums cover the same iterations, so their quotient equals that of the means: 0.5 s
        // against 2.0 s gives 0.25.
        state.counters["ratio"] = oursTotal / soxTotal;
    }
    // Each sample counts twice, once read and once written: 5 292 000 bytes per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSamples * 2);
}
BENCHMARK(BM_OpenAndSaveAgainstSoxCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (!startProgram(argv[0])) {
        std::fprintf(stderr, "file_bench: the program did not start\n");
        return 1;
    }
    if (bufferCapacity < kSamples) {
        std::fprintf(stderr, "file_bench: only %d bytes of sample memory\n", bufferCapacity);
        return 1;
    }
    // The process id keeps runs at the same time out of each other's folder.
    workDir = (std::filesystem::temp_directory_path() / ("sonquill-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(workDir);
    input = workDir + "/in.wav";
    output = workDir + "/out.wav";
    soxOutput = workDir + "/sox-out.wav";
    // One minute of 8-bit mono at 44 100 Hz, made by the tool itself.
    const std::string make = "sox -n -r 44100 -c 1 -b 8 -e unsigned-integer '" + input + "' synth 60 sine 300-3000";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "file_bench: sox is needed to make the input file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workDir);
    return 0;
}
