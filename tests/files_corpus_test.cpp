// Files made by other programs and broken files: each opens or is refused as the file rules say,
// and none leaves the document outside its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "files/sound_files.h"
#include "platform/platform.h"
#include "open_messages.h"
#include "test_support.h"

namespace pt = platform::testing;
namespace fs = std::filesystem;

namespace {

// The value of a field of a packed record (no reference to a possibly misaligned field).
template <class T> T copyOf(T v) { return v; }

struct Outcome {
    std::string message; // the format of the message shown, "" when the file loaded
    int samples = 0;
};

// Opens the file as the Open command does and checks what every open must leave.
Outcome openAndCheck(const std::string& path) {
    RestoreStartupState();
    pt::AnswerNextFileDialog(path);
    OpenDocument();
    Pump(); // the repaint of what was loaded
    Outcome out;
    out.samples = sampleCount;
    EXPECT_GE(sampleCount, 0);
    EXPECT_LE(sampleCount, bufferCapacity);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 0);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(pt::UnansweredCount(), static_cast<int>(pt::Boxes().size()));
    EXPECT_LE(pt::Boxes().size(), 1u);
    if (!pt::Boxes().empty()) {
        const std::string name = fs::path(path).filename().string();
        for (const char* format : kOpenMessages) {
            char text[256];
            std::snprintf(text, sizeof text, format, name.c_str());
            if (pt::Boxes()[0].text == text) out.message = format;
        }
        EXPECT_NE(out.message, "") << "not a message of the table: " << pt::Boxes()[0].text;
        EXPECT_EQ(sampleCount, 0);
    }
    return out;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> paths;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

TEST(FilesCorpus, SeedCorpusOpensOrIsRefusedWithAMessageOfTheTable) {
    const std::vector<std::string> files = filesIn(SourceDir() + "/fuzz/corpus/open_document");
    ASSERT_GE(files.size(), 40u);
    int loaded = 0, refused = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Outcome out = openAndCheck(file);
        (out.message.empty() ? loaded : refused)++;
    }
    // The corpus holds both kinds.
    EXPECT_GT(loaded, 10);
    EXPECT_GT(refused, 10);
}

TEST(FilesCorpus, SamplesMadeByOtherProgramsOpenAsTheRulesSay) {
    const std::string monoaural = "'%s' is not monoaural.";
    const std::string notPcm = "'%s' is not in PCM audio format.";
    const std::string badFile = "Bad file format for '%s'.";
    const std::string noFormat = "Cannot find audio format in '%s'.";
    const std::map<std::string, Outcome> expected = {
        {"nonstandard-01.wav", {monoaural, 0}}, // JUNK and bext chunks before a stereo fmt
        {"nonstandard-02.wav", {notPcm, 0}},
        {"pcmwaveformat-16bit-44100Hz-mono-extra.wav", {"", 8}}, // a LIST chunk before data
        {"pcmwaveformat-16bit-44100Hz-mono.wav", {"", 8}},
        {"pcmwaveformat-24bit-4byte-48kHz-stereo.wav", {monoaural, 0}},
        {"pcmwaveformat-8bit-44100Hz-mono.wav", {"", 4}},
        {"pop.wav", {notPcm, 0}}, // extensible layout
        {"waveformatex-16bit-44100Hz-mono-extra.wav", {"", 8}},
        {"waveformatex-16bit-44100Hz-mono.wav", {"", 8}},
        {"waveformatex-16bit-44100Hz-stereo.wav", {monoaural, 0}},
        {"waveformatex-8bit-11025Hz-mono.wav", {"", 4}}, // RIFF size larger than the file
        {"waveformatex-ieeefloat-44100Hz-mono.wav", {notPcm, 0}},
        {"waveformatextensible-24bit-192kHz-mono.wav", {notPcm, 0}},
        {"waveformatextensible-24bit-4byte-48kHz-stereo.wav", {notPcm, 0}},
        {"waveformatextensible-32bit-48kHz-stereo.wav", {notPcm, 0}},
        {"waveformatextensible-ieeefloat-44100Hz-mono.wav", {notPcm, 0}},
        // Inputs that once crashed another reader: fmt sizes far past the end of the file,
        // a first chunk that claims more than the file holds.
        {"hound-fuzz-crash-24728523ef4be15c838293b676f6853e73723bf4.wav", {badFile, 0}},
        {"hound-fuzz-crash-b8447179832529c48f9c6bf17feab6337bbc78ea.wav", {badFile, 0}},
        {"hound-fuzz-crash-cbd757427cea12bd8a21f86cd8cf74d98ce56bee.wav", {badFile, 0}},
        {"hound-fuzz-crash-e5471f5b58397287b509db7d026e95f1724454f5.wav", {notPcm, 0}},
        {"hound-fuzz-crash-e879de4eb4d206c59e21f0e01def16457af80fdc.wav", {noFormat, 0}},
        {"hound-fuzz-oom-48ae4cd061ff8578ad3f23dc87624bd365cf5216.wav", {noFormat, 0}},
    };
    // The samples are kept, unchanged, beside the crafted seeds of the fuzz target.
    const std::string root = SourceDir() + "/fuzz/corpus/open_document/";
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(root + name));
        const Outcome out = openAndCheck(root + name);
        EXPECT_EQ(out.message, want.message);
        EXPECT_EQ(out.samples, want.samples);
    }
}

TEST(FilesCorpus, A16BitSampleFromAnotherProgramIsWrittenBackUnchanged) {
    const std::string file = SourceDir() + "/fuzz/corpus/open_document/pcmwaveformat-16bit-44100Hz-mono.wav";
    ASSERT_EQ(openAndCheck(file).samples, 8);
    EXPECT_EQ(copyOf(waveFormat.nSamplesPerSec), 44100u);
    EXPECT_EQ(copyOf(waveFormat.wBitsPerSample), 16);
    const std::string copy = TempDir() + "/copy.wav";
    ASSERT_EQ(SaveFile(copy.c_str()), 1);
    EXPECT_EQ(fs::file_size(copy), fs::file_size(file));
    std::FILE* a = std::fopen(file.c_str(), "rb");
    std::FILE* b = std::fopen(copy.c_str(), "rb");
    ASSERT_TRUE(a && b);
    std::vector<char> x(100), y(100);
    const std::size_t nx = std::fread(x.data(), 1, x.size(), a), ny = std::fread(y.data(), 1, y.size(), b);
    std::fclose(a);
    std::fclose(b);
    EXPECT_EQ(nx, ny);
    EXPECT_EQ(x, y);
}
