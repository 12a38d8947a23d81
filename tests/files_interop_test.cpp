// Interoperability with an independent sound tool: files it makes open as the file rules say,
// and every file Sonquill writes is read back by it with the right rate, length and encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "files/sound_files.h"
#include "platform/platform.h"
#include "test_support.h"

namespace pt = platform::testing;

namespace {

// The value of a field of a packed record (no reference to a possibly misaligned field).
template <class T> T copyOf(T v) { return v; }

// Runs a shell command; its standard output and error together, and whether it exited with 0.
struct CommandResult {
    std::string output;
    bool ok = false;
};
CommandResult run(const std::string& command) {
    CommandResult r;
    // The added redirection merges the error stream into the same pipe, so a warning from the tool
    // shows up in the output beside its normal text. When the pipe cannot be opened, the result
    // stays empty with ok false.
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
    // The loop above reads to the end of the stream before the pipe is closed. The status is 0
    // only when the command ran to its end and returned 0, so a missing program or a signal counts
    // as a failure.
    r.ok = ::pclose(p) == 0;
    return r;
}
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Single quotes keep blanks and other shell characters in a path literal. A path that itself holds
// a single quote would end the quoting early, so test names must do without one.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

bool haveSox() { return run("sox --version").ok; }

// What the independent tool says about a file Sonquill wrote. It knows the type by the name
// only, so a spectrum file is shown to it under a ".wav" name.
struct Info {
    // The fields stay text, exactly as the tool prints them, so the tests compare them with
    // strings such as "11000" and not with numbers.
    std::string rate, samples, encoding, bits, channels;
};
// Copies the file to its own name plus ".wav" and starts the tool once per field. The copy stays
// in the directory, and an older copy of the same name is overwritten.
Info soxInfo(const std::string& file) {
    const std::string wav = file + ".wav";
    std::filesystem::copy_file(file, wav, std::filesystem::copy_options::overwrite_existing);
    // The output includes error text, so a file the tool cannot read gives a complaint in the
    // field, which then fails the comparison. The trimming drops the line end that the tool prints
    // after a value.
    auto field = [&](const char* option) { return trimmed(run("sox --i " + std::string(option) + " " + quoted(wav)).output); };
    return {field("-r"), field("-s"), field("-e"), field("-b"), field("-c")};
}

class FilesInterop : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once and the test body does not run, so dir stays empty
        // and no document state is touched on a machine without the tool.
        if (!haveSox()) GTEST_SKIP() << "sox is not installed";
        RestoreStartupState();
        dir = TempDir();
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The reset comes first so that the boxes seen afterwards belong to this open alone. The
    // answer has to be queued before OpenDocument, which asks for it while it runs.
    void open(const std::string& file) {
        pt::Reset();
        pt::SetStrict(true);
        pt::AnswerNextFileDialog(file);
        OpenDocument();
    }
    // Gives an empty string for no box and also for two or more, so an additional, unexpected box
    // fails the comparison with the expected text.
    std::string soleMessage() const { return pt::Boxes().size() == 1 ? pt::Boxes()[0].text : std::string(); }
    std::string dir;
};

} // namespace

TEST_F(FilesInterop, FilesMadeBySoxOpenAsTheRulesSay) {
    // A refused case has a message and leaves bytesPerFrame and bits at 0, since the loop goes on
    // to the next case before it would use them.
    struct Case {
        const char* what;
        const char* options; // sox output options
        unsigned rate;
        const char* message; // nullptr: accepted
        int bytesPerFrame;
        unsigned bits;
    } cases[] = {
        {"8-bit unsigned mono 8000 Hz", "-r 8000 -c 1 -b 8 -e unsigned-integer", 8000, nullptr, 1, 8},
        {"8-bit unsigned mono 11025 Hz", "-r 11025 -c 1 -b 8 -e unsigned-integer", 11025, nullptr, 1, 8},
        {"8-bit unsigned mono 44100 Hz", "-r 44100 -c 1 -b 8 -e unsigned-integer", 44100, nullptr, 1, 8},
        {"16-bit mono", "-r 22050 -c 1 -b 16 -e signed-integer", 22050, nullptr, 2, 16},
        {"8-bit stereo", "-r 11025 -c 2 -b 8 -e unsigned-integer", 11025, "'%s' is not monoaural.", 0, 0},
        {"16-bit stereo", "-r 44100 -c 2 -b 16 -e signed-integer", 44100, "'%s' is not monoaural.", 0, 0},
        {"24-bit mono (extensible layout)", "-r 48000 -c 1 -b 24 -e signed-integer", 48000,
         "'%s' is not in PCM audio format.", 0, 0},
        {"float mono", "-r 8000 -c 1 -b 32 -e floating-point", 8000, "'%s' is not in PCM audio format.", 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "sox" + std::to_string(n++) + ".wav";
        const std::string file = path(name);
        // 0.25 s of a tone that sweeps, so that every byte position matters.
        ASSERT_TRUE(run("sox -n " + std::string(c.options) + " " + quoted(file) + " synth 0.25 sine 300-3000").ok);
        // The format left by the case before. A refused file must not change it: the 8-bit stereo
        // case, for example, has to leave the 22050 Hz, 16-bit format of the case ahead of it.
        const PCMWAVEFORMAT before = waveFormat;
        open(file);
        if (c.message) {
            char text[128];
            std::snprintf(text, sizeof text, c.message, name.c_str());
            EXPECT_EQ(soleMessage(), text);
            EXPECT_EQ(sampleCount, 0);
            EXPECT_EQ(std::memcmp(&waveFormat, &before, sizeof before), 0);
            continue;
        }
        EXPECT_TRUE(pt::Boxes().empty()) << soleMessage();
        // A quarter of a second, rounded down: 11025 / 4 gives 2756 frames. sampleCount counts
        // bytes, so 22050 Hz at 16 bits gives 5512 frames and 11024 bytes.
        const int frames = static_cast<int>(c.rate / 4);
        EXPECT_EQ(sampleCount, frames * c.bytesPerFrame);
        EXPECT_EQ(copyOf(waveFormat.nSamplesPerSec), c.rate);
        EXPECT_EQ(copyOf(waveFormat.wBitsPerSample), c.bits);
        EXPECT_EQ(copyOf(waveFormat.nChannels), 1);
        // The bytes are the tool's own sample bytes, one by one.
        const std::string raw = path("raw.bin");
        ASSERT_TRUE(run("sox " + quoted(file) + " -t raw " + quoted(raw)).ok);
        const std::string expected = readFile(raw);
        // The sizes must agree before the comparison below, which reads as many bytes from
        // SampleBuffer as the tool produced.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(sampleCount));
        EXPECT_EQ(std::memcmp(SampleBuffer, expected.data(), expected.size()), 0);
    }
}

TEST_F(FilesInterop, EveryFileSonquillWritesIsReadBackBySox) {
    // samples is the length in bytes, while frames is what the tool counts: 8820 bytes of 16-bit
    // sound are 4410 frames. The odd length of 4411 needs a pad byte that must not be counted.
    struct Case {
        const char* name;
        PCMWAVEFORMAT format;
        int samples;
        FFTHEADER header;
        const char* encoding;
        const char* bits;
        std::string frames; // as sox counts them
    } cases[] = {
        {"default.wav", {1, 1, 11000, 11000, 1, 8}, 11000, defaultFftHeader, "Unsigned Integer PCM", "8", "11000"},
        {"odd.wav", {1, 1, 44100, 44100, 1, 8}, 4411, defaultFftHeader, "Unsigned Integer PCM", "8", "4411"},
        {"empty.wav", {1, 1, 8000, 8000, 1, 8}, 0, defaultFftHeader, "Unsigned Integer PCM", "8", "0"},
        {"spectrum.fft", {1, 1, 11025, 11025, 1, 8}, 2048, {1, 1000, 1024, -2.0, 2.0}, "Unsigned Integer PCM", "8", "2048"},
        {"sixteen.wav", {1, 1, 22050, 44100, 2, 16}, 8820, defaultFftHeader, "Signed Integer PCM", "16", "4410"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(c.samples));
        // Because 131 is odd, the product takes all 256 byte values in a run of 256. The shifted
        // index makes neighbouring runs differ, so a moved or repeated block is noticed: byte 32
        // is 0x60 ^ 1 = 0x61.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 5));
        LoadSamples(samples);
        waveFormat = c.format;
        FftHeader = c.header;
        const std::string file = path(c.name);
        ASSERT_EQ(SaveFile(file.c_str()), 1);
        const Info info = soxInfo(file);
        EXPECT_EQ(info.rate, std::to_string(c.format.nSamplesPerSec));
        EXPECT_EQ(info.samples, c.frames);
        EXPECT_EQ(info.encoding, c.encoding);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.channels, "1");
        // The tool decodes exactly the samples, without a complaint about the file.
        const std::string raw = path("back.raw");
        // The type is given outright because the name "spectrum.fft" does not tell it. Verbosity 2
        // makes the tool print warnings as well as errors, which the empty output checked below
        // then rules out.
        const CommandResult decode = run("sox -V2 -t wav " + quoted(file) + " -t raw " + quoted(raw));
        EXPECT_TRUE(decode.ok) << decode.output;
        EXPECT_EQ(decode.output, "");
        EXPECT_EQ(readFile(raw), std::string(samples.begin(), samples.end()));
    }
}

TEST_F(FilesInterop, SoxCopyOfASonquillFileOpensAgainUnchanged) {
    std::vector<std::uint8_t> samples(5001);
    // A square wave that starts with 50 bytes of 28 and then changes to 50 bytes of 228. The
    // length of 5001 is odd, so the files on both sides of the copy need a pad byte.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(128 + 100 * ((i / 50) % 2 ? 1 : -1));
    LoadSamples(samples);
    waveFormat = {1, 1, 8000, 8000, 1, 8};
    ASSERT_EQ(SaveFile(path("mine.wav").c_str()), 1);
    ASSERT_TRUE(run("sox " + quoted(path("mine.wav")) + " " + quoted(path("theirs.wav"))).ok);
    // Clears the bytes in memory, so that the match below can come only from the file just opened.
    std::memset(SampleBuffer, 0, samples.size());
    open(path("theirs.wav"));
    EXPECT_TRUE(pt::Boxes().empty()) << soleMessage();
    ASSERT_EQ(sampleCount, 5001);
    EXPECT_EQ(std::memcmp(SampleBuffer, samples.data(), samples.size()), 0);
    EXPECT_EQ(copyOf(waveFormat.nSamplesPerSec), 8000u);
}
