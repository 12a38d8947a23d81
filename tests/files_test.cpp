// Sound files: the layout Save writes, what Open accepts and refuses with which message and
// which state, and saves that fail without touching the file already on disk.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/command_dispatcher.h"
#include "document/sound_document.h"
#include "files/sound_files.h"
#include "platform/platform.h"
#include "platform/qt_host.h"
#include "resources/sonquill.h"
#include "shell/startup.h"
#include "test_support.h"

using namespace platform;
namespace pt = platform::testing;
namespace fs = std::filesystem;

namespace {

// The value of a field of a packed record (no reference to a possibly misaligned field).
template <class T> T copyOf(T v) { return v; }

// ---- building files byte by byte -----------------------------------------------------------

std::string le16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// The low half goes first: 0x12345678 becomes the bytes 78 56 34 12.
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A chunk with a true size field and its pad byte.
std::string chunk(const char* id, const std::string& body) {
    // Exactly four characters of the id are taken, so shorter names carry their blanks, as in "fmt
    // ". The size field counts the body without the pad byte: a body of 5 bytes says 5 and takes
    // up 6.
    std::string s = std::string(id, 4) + le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() & 1) s += '\0';
    return s;
}
// A chunk header whose size field says `size`, followed by whatever bytes are given.
std::string header(const char* id, std::uint32_t size) { return std::string(id, 4) + le32(size); }
// The size counts the four bytes of the form type and the body, but not the eight bytes in front.
// A 40-byte body with format and empty data chunks therefore gives 36 + 8 = 44, so callers pass
// finished chunks, pads included.
std::string riff(const std::string& body, const char* form = "WAVE") {
    return "RIFF" + le32(static_cast<std::uint32_t>(4 + body.size())) + std::string(form, 4) + body;
}
// Builds the 16 bytes of a plain format record. Bits are rounded up to whole bytes for the block
// size: mono 16-bit at 44100 Hz gives a block of 2 and 88200 bytes per second, 8-bit stereo also a
// block of 2.
std::string fmtBody(unsigned tag = 1, unsigned channels = 1, std::uint32_t rate = 8000, unsigned bits = 8) {
    const unsigned align = channels * ((bits + 7) / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}
// Takes the record as it lies in memory, which matches the file because the record is packed: 26
// bytes, an even number, so its chunk needs no pad byte.
std::string fftBody(const FFTHEADER& h) { return std::string(reinterpret_cast<const char*>(&h), sizeof h); }
std::string bytesOf(const PCMWAVEFORMAT& f) { return std::string(reinterpret_cast<const char*>(&f), sizeof f); }

// The stream is a temporary that is closed at the end of the statement, so the bytes are in the
// file before the next line opens it. An existing file is cut to the new contents.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// A file that cannot be opened reads as an empty string; a test that expects contents then fails
// in its comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Directories are listed too, by bare name. The names are sorted because the order of a directory
// walk is not defined, and the tests compare whole lists to notice leftover temporary files.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order in which the boxes were shown, so a comparison checks the question, the error
// after it and the absence of further boxes in one step.
std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& b : pt::Boxes()) texts.push_back(b.text);
    return texts;
}

// Comparing raw bytes is sound here because a packed record has no padding with stray values.
bool sameFormat(const PCMWAVEFORMAT& a, const PCMWAVEFORMAT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameHeader(const FFTHEADER& a, const FFTHEADER& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The length is passed along, so zero bytes among the samples do not end the string.
std::string samplesString() { return std::string(reinterpret_cast<const char*>(SampleBuffer), static_cast<std::size_t>(sampleCount)); }

// The rate of 22050 Hz differs from the 8000, 11025 and 44100 Hz in the files built here, so a
// test can tell a kept format from a replaced one.
constexpr PCMWAVEFORMAT kEarlierFormat = {1, 1, 22050, 22050, 1, 8};
// The kind is not 0, so saving the earlier document adds an "fft " chunk. The values also differ
// from the default header, which makes a reset visible.
constexpr FFTHEADER kEarlierHeader = {1, 300, 512, -2.0, 4.0};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreStartupState();
        dir = TempDir();
    }
    void TearDown() override {
        // Lifts the simulated device faults even when a failed assertion left the test early,
        // since they would otherwise make saves in the next test fail.
        mmio_testing::SetMmioWriteLimit(-1);
        mmio_testing::SetMmioSyncFailure(false);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Opens the file through the Open command's work, answering its dialog.
    void open(const std::string& file) {
        pt::AnswerNextFileDialog(file);
        // The result is 0 for a loaded file, for a refused one and for a cancelled dialog alike. A
        // test must look at the boxes and the document to learn which of these happened.
        EXPECT_EQ(OpenDocument(), 0);
    }
    // A document as a previous file would leave it: samples, a format and a transform header.
    void earlierDocument() {
        // The state is chosen so that a reset shows: 100 samples, a selection that is not empty
        // and a view moved to 33. The file "earlier.wav" is only named here, not written, and
        // modified is left to the test.
        LoadSamples(std::vector<std::uint8_t>(100, 77));
        waveFormat = playFormat = recordFormat = kEarlierFormat;
        FftHeader = kEarlierHeader;
        std::strcpy(fileTitle, "earlier.wav");
        std::strcpy(filePath, path("earlier.wav").c_str());
        // The caption is built after the title was copied, because it shows that title.
        ShowTitledCaption();
        SetSelection(10, 20);
        viewOrigin = 33;
    }

    std::string dir;
};

// The bytes Save must write for the current document.
std::string expectedFile() {
    // Works from the current globals, so a test that opens another file must take this string
    // first. The format and the samples come first, and a transform header follows only when the
    // kind is not 0.
    std::string body = chunk("fmt ", bytesOf(waveFormat)) + chunk("data", samplesString());
    if (FftHeader.dataKind != 0) body += chunk("fft ", fftBody(FftHeader));
    return riff(body);
}

} // namespace

// ---- the layout written ----------------------------------------------------------------------

TEST_F(FilesTest, SaveWritesTheLayoutByteForByte) {
    // The sizes add up as 12 for the RIFF header, 24 for the format chunk, 8 for the data header,
    // the samples with their pad, and 34 for a transform chunk. Five samples with kind 1 give 12 +
    // 24 + 8 + 6 + 34 = 84, and the RIFF size is 8 less.
    struct Case { int samples; std::int16_t kind; std::size_t size; std::uint32_t riffSize; } cases[] = {
        {0, 0, 44, 36}, {5, 0, 50, 42}, {5, 1, 84, 76}, {6, 4, 84, 76}, {1, 2, 80, 72}, {1000, 0, 1044, 1036},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.samples << " samples, kind " << c.kind);
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(c.samples));
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 37 + 1);
        LoadSamples(samples);
        waveFormat = {1, 1, 44100, 44100, 1, 8};
        FftHeader = {c.kind, 1000, 1024, -0.25, 8.0};
        // The same name is saved over in each round. The step from 84 to 80 bytes would show
        // leftovers of the longer file if the old contents were not fully replaced.
        const std::string file = path("layout.wav");
        ASSERT_EQ(SaveFile(file.c_str()), 1);
        const std::string bytes = readFile(file);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes.substr(4, 4), le32(c.riffSize));
        EXPECT_EQ(bytes, expectedFile());
        if (c.samples % 2) {
            // The samples start at byte 44, so the pad of a five-sample file is byte 49.
            EXPECT_EQ(bytes[44 + static_cast<std::size_t>(c.samples)], '\0'); // the pad byte
        }
        EXPECT_TRUE(pt::Boxes().empty());
    }
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"layout.wav"}); // no temporary file is left
}

TEST_F(FilesTest, SaveChangesNothingInTheDocument) {
    LoadSamples({1, 2, 3});
    modified = 1;
    // The selection, the modified flag and the header all get values other than those of an empty
    // document, so a save that reset one of them would be noticed.
    SetSelection(1, 2);
    FftHeader = kEarlierHeader;
    ASSERT_EQ(SaveFile(path("a.wav").c_str()), 1);
    EXPECT_EQ(sampleCount, 3);
    EXPECT_EQ(modified, 1); // clearing it is the dispatcher's
    EXPECT_EQ(selStart, 1);
    EXPECT_EQ(selEnd, 2);
    EXPECT_TRUE(sameHeader(FftHeader, kEarlierHeader));
}

// ---- reading back ----------------------------------------------------------------------------

TEST_F(FilesTest, EmptySoundRoundTripsWithoutARepaint) {
    // The document is still empty after the setup, so the file holds just the headers: 12 + 24 + 8
    // = 44 bytes. It has to be saved before the earlier document takes its place.
    ASSERT_EQ(SaveFile(path("empty.wav").c_str()), 1);
    EXPECT_EQ(fs::file_size(path("empty.wav")), 44u);

    earlierDocument();
    modified = 0;
    // Pending repaints are worked off and the flag is cleared, so that a flag set afterwards could
    // come only from the open.
    Pump();
    host::ClientOf(hwndMain)->invalid = false;
    open(path("empty.wav"));
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_EQ(sampleCount, 0);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 0);
    EXPECT_EQ(viewOrigin, 33); // left as it was: nothing to show, no repaint
    EXPECT_FALSE(host::ClientOf(hwndMain)->invalid);
    EXPECT_STREQ(captionText, "Sonquill - empty.wav");
}

TEST_F(FilesTest, OpenLoadsTheSamplesFormatAndNames) {
    // None of these bytes is zero, so the literal keeps all five. The odd length also makes the
    // reader deal with a pad byte at the end of the data.
    const std::string samples = "\x01\x80\xFF\x10\x20";
    const PCMWAVEFORMAT format = {1, 1, 11025, 11025, 1, 8};
    writeFile(path("five.wav"), riff(chunk("fmt ", bytesOf(format)) + chunk("data", samples)));
    // Fills the fields checked below with other values first, so each check proves that the open
    // wrote the field.
    earlierDocument();
    modified = 0;
    Pump();
    open(path("five.wav"));
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_EQ(samplesString(), samples);
    EXPECT_TRUE(sameFormat(waveFormat, format));
    EXPECT_TRUE(sameFormat(playFormat, format));
    EXPECT_TRUE(sameFormat(recordFormat, format));
    EXPECT_TRUE(sameHeader(FftHeader, defaultFftHeader));
    EXPECT_STREQ(fileTitle, "five.wav");
    EXPECT_EQ(std::string(filePath), path("five.wav"));
    EXPECT_STREQ(captionText, "Sonquill - five.wav");
    char caption[100];
    GetWindowText(hwndMain, caption, sizeof caption);
    EXPECT_STREQ(caption, "Sonquill - five.wav");
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 0);
    EXPECT_EQ(viewOrigin, 0);
    // With samples loaded the window must be marked for repainting, unlike the empty sound in the
    // test before.
    EXPECT_TRUE(host::ClientOf(hwndMain)->invalid);
}

TEST_F(FilesTest, TransformDataRoundTripsWithItsHeader) {
    std::vector<std::uint8_t> samples(2048);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i ^ (i >> 3));
    LoadSamples(samples);
    const FFTHEADER spectrum = {2, 1000, 1024, -3.5, 12.25};
    FftHeader = spectrum;
    ASSERT_EQ(SaveFile(path("spectrum.fft").c_str()), 1);
    // The header chunk adds 8 + 26 = 34 bytes behind the samples, whose even length needs no pad.
    EXPECT_EQ(fs::file_size(path("spectrum.fft")), 44u + 2048 + 34);

    // The header and the samples in memory are wiped, so that both must come back from the file.
    FftHeader = defaultFftHeader;
    std::memset(SampleBuffer, 0, samples.size());
    open(path("spectrum.fft"));
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_TRUE(sameHeader(FftHeader, spectrum));
    ASSERT_EQ(sampleCount, 2048);
    EXPECT_EQ(std::memcmp(SampleBuffer, samples.data(), samples.size()), 0);
}

TEST_F(FilesTest, WaveformWithAnotherRangeIsSavedWithoutItsHeader) {
    LoadSamples({10, 20, 30, 40});
    // Kind 0 means that no header chunk is written, which gives 44 + 4 = 48 bytes. The range of -8
    // to 8 is therefore lost, and opening the file again brings the default of -1 to 1.
    FftHeader = {0, 4, 4, -8.0, 8.0}; // after the inverse of an auto spectrum
    ASSERT_EQ(SaveFile(path("w.wav").c_str()), 1);
    EXPECT_EQ(fs::file_size(path("w.wav")), 48u);
    open(path("w.wav"));
    EXPECT_EQ(sampleCount, 4);
    EXPECT_EQ(copyOf(FftHeader.rangeMin), -1.0);
    EXPECT_EQ(copyOf(FftHeader.rangeMax), 1.0);
}

TEST_F(FilesTest, SixteenBitMonoIsTakenByteForByteAndWrittenBackUnchanged) {
    // The explicit length is needed because the bytes include zeros, which would end the literal
    // early. The four 16-bit values count as eight samples, since sampleCount counts bytes.
    const std::string samples("\x02\x00\xfd\xff\x05\x00\xf9\xff", 8);
    const std::string original = riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("data", samples));
    writeFile(path("sixteen.wav"), original);
    open(path("sixteen.wav"));
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_EQ(samplesString(), samples);
    EXPECT_EQ(copyOf(waveFormat.wBitsPerSample), 16);
    EXPECT_EQ(copyOf(waveFormat.nBlockAlign), 2);
    ASSERT_EQ(SaveFile(path("again.wav").c_str()), 1);
    EXPECT_EQ(readFile(path("again.wav")), original);
}

// ---- refused and broken files: the message and the state left --------------------------------

TEST_F(FilesTest, EveryRefusalHasItsMessageAndLeavesTheStateTheRulesSay) {
    // The cases follow the order of reading: form, format chunk, format contents, data. Once the
    // format was accepted it replaces the document's, even if the samples then turn out to be
    // missing, so formatReplaced is true from "no data chunk" onwards.
    const std::string fmt = chunk("fmt ", fmtBody(1, 1, 8000));
    const std::string data = chunk("data", "abcd");
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;   // nullptr: loads without a message
        bool formatReplaced;   // the file's format became the document's
        int samples;
    } cases[] = {
        {"zero-length file", "", "'%s' is not a WAVE format file.", false, 0},
        {"truncated RIFF header", "RIFF\x10", "'%s' is not a WAVE format file.", false, 0},
        {"another form", riff(fmt + data, "AVI "), "'%s' is not a WAVE format file.", false, 0},
        {"not RIFF at all", "Not a sound file at all, only words.", "'%s' is not a WAVE format file.", false, 0},
        {"no fmt chunk", riff(data), "Cannot find audio format in '%s'.", false, 0},
        {"RIFF size ends before fmt", "RIFF" + le32(4) + "WAVE" + fmt + data, "Cannot find audio format in '%s'.", false, 0},
        {"fmt chunk of 14 bytes", riff(chunk("fmt ", fmtBody().substr(0, 14)) + data), "Bad audio format in '%s'.", false, 0},
        {"fmt cut short by the end of the file", riff(header("fmt ", 16) + fmtBody().substr(0, 10)),
         "Error reading audio format in '%s'.", false, 0},
        {"fmt size beyond the end of the file", riff(header("fmt ", 100000) + fmtBody()), "Bad file format for '%s'.", false, 0},
        {"IEEE float", riff(chunk("fmt ", fmtBody(3, 1, 8000, 32)) + data), "'%s' is not in PCM audio format.", false, 0},
        {"extensible", riff(chunk("fmt ", fmtBody(0xFFFE, 1, 8000, 16) + std::string(24, '\0')) + data),
         "'%s' is not in PCM audio format.", false, 0},
        {"stereo", riff(chunk("fmt ", fmtBody(1, 2, 8000, 8)) + data), "'%s' is not monoaural.", false, 0},
        {"no channels", riff(chunk("fmt ", fmtBody(1, 0, 8000, 8)) + data), "'%s' is not monoaural.", false, 0},
        {"no data chunk", riff(fmt + chunk("LIST", "INFOxxxx")), "No sample data for '%s'.", true, 0},
        {"data before fmt", riff(data + fmt), "No sample data for '%s'.", true, 0},
        {"data header without bytes", riff(fmt + header("data", 10)), "Error reading sample data for '%s'.", true, 0},
        {"empty data chunk", riff(fmt + chunk("data", "")), nullptr, true, 0},
        {"data cut short", riff(fmt + header("data", 100) + std::string(40, 'x')), nullptr, true, 40},
        {"data claims 4 GiB", riff(fmt + header("data", 0xFFFFFFFFu) + std::string(7, 'y')), nullptr, true, 7},
        {"chunks between", riff(chunk("JUNK", "123") + fmt + chunk("LIST", "INFO") + data), nullptr, true, 4},
        {"fmt of 18 bytes", riff(chunk("fmt ", fmtBody() + "\0\0") + data), nullptr, true, 4},
        {"odd chunk before data", riff(fmt + chunk("odd ", "abc") + data), nullptr, true, 4},
        {"RIFF size lies high", "RIFF" + le32(0x7FFFFFFF) + "WAVE" + fmt + data, nullptr, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the document and the recorded boxes back to the start for each case, because the
        // previous case changed the formats and the header.
        RestoreStartupState();
        const std::string file = path("case.wav");
        writeFile(file, c.bytes);
        earlierDocument();
        // Marks the earlier document as changed so that the save question comes first. The answer
        // No means that its contents are dropped without being written.
        modified = 1;
        pt::AnswerNextBox(IDNO); // the save question
        open(file);
        std::vector<std::string> expected = {"Save changes to earlier.wav?"};
        if (c.message) {
            char text[128];
            // The messages of an open name the file by its title alone, whereas the messages of a
            // failed save give the path passed to SaveFile.
            std::snprintf(text, sizeof text, c.message, "case.wav");
            expected.push_back(text);
        }
        EXPECT_EQ(boxTexts(), expected);
        if (c.message) {
            EXPECT_EQ(pt::Boxes().back().title, "Sonquill");
            EXPECT_EQ(pt::Boxes().back().owner, 0u);
        }
        EXPECT_EQ(sampleCount, c.samples);
        EXPECT_EQ(modified, 0);
        EXPECT_EQ(selStart, 0);
        EXPECT_EQ(selEnd, 0);
        EXPECT_STREQ(captionText, "Sonquill - case.wav");
        EXPECT_STREQ(fileTitle, "case.wav");
        EXPECT_EQ(std::string(filePath), file);
        const PCMWAVEFORMAT fileFormat = {1, 1, 8000, 8000, 1, 8};
        // A refusal before the format is accepted must leave the earlier 22050 Hz format in all
        // three records; they have to stay equal to each other in both outcomes.
        const PCMWAVEFORMAT& want = c.formatReplaced ? fileFormat : kEarlierFormat;
        EXPECT_TRUE(sameFormat(waveFormat, want));
        EXPECT_TRUE(sameFormat(playFormat, want));
        EXPECT_TRUE(sameFormat(recordFormat, want));
        // The header is replaced only once the samples were read.
        EXPECT_TRUE(sameHeader(FftHeader, c.message ? kEarlierHeader : defaultFftHeader));
        // The view goes back to 0 only when there are samples to show. A refused or empty file
        // leaves it at 33.
        EXPECT_EQ(viewOrigin, c.samples > 0 ? 0 : 33);
    }
}

TEST_F(FilesTest, FilesThatCannotBeOpened) {
    fs::create_directory(path("folder.wav"));
    const std::string fifo = path("pipe.wav");
    // Opening a pipe for reading normally waits for a writer, and there is none here. An open that
    // did not refuse the pipe could hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {std::string("missing.wav"), std::string("folder.wav"), std::string("pipe.wav")}) {
        SCOPED_TRACE(name);
        // Drops the boxes of the previous name, so that the list below holds exactly one message.
        pt::Reset();
        pt::SetStrict(true);
        earlierDocument();
        open(path(name));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Cannot open '" + name + "'."});
        // The old samples are gone although no file could be opened, while the caption already
        // shows the new name and the format stays that of the earlier document.
        EXPECT_EQ(sampleCount, 0);
        EXPECT_STREQ(captionText, ("Sonquill - " + name).c_str());
        EXPECT_TRUE(sameFormat(waveFormat, kEarlierFormat));
    }
}

TEST_F(FilesTest, DataLargerThanTheMemoryLoadsItsFirstPartWithoutAMessage) {
    // The full-size case: a chunk one minute and a bit long.
    const std::int32_t capacity = bufferCapacity;
    // One byte more than a thousand past the capacity, so the file surely holds more than fits,
    // whatever the capacity is.
    std::string big(static_cast<std::size_t>(capacity) + 1001, '\0');
    // The pattern repeats after 251 bytes, a prime, so it does not line up with buffer blocks
    // whose size is a power of two, and a block read twice or skipped would show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    writeFile(path("big.wav"), riff(chunk("fmt ", fmtBody()) + chunk("data", big)));
    open(path("big.wav"));
    EXPECT_TRUE(pt::Boxes().empty());
    ASSERT_EQ(sampleCount, capacity);
    EXPECT_EQ(std::memcmp(SampleBuffer, big.data(), static_cast<std::size_t>(capacity)), 0);

    // With less memory, nothing past its end is written.
    bufferCapacity = 1000;
    // A guard byte just behind the reduced capacity. The real buffer is larger, so the test may
    // read it, and its value differs from the 'z' bytes in the file.
    SampleBuffer[1000] = 0xA5;
    writeFile(path("small.wav"), riff(chunk("fmt ", fmtBody()) + chunk("data", std::string(5000, 'z'))));
    open(path("small.wav"));
    // The full capacity is restored before the checks, since it is a global that later opens use
    // as their limit.
    bufferCapacity = capacity;
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_EQ(sampleCount, 1000);
    EXPECT_EQ(SampleBuffer[999], 'z');
    EXPECT_EQ(SampleBuffer[1000], 0xA5);
}

TEST_F(FilesTest, WhereTheTransformHeaderIsTakenFrom) {
    const std::string fmt = chunk("fmt ", fmtBody());
    const std::string data = chunk("data", "abc");
    // The samples "abc" have an odd length, so the search for this header must also step over a
    // pad byte. It starts behind the data chunk and ends with the RIFF chunk, which is why a
    // header before the data or outside the RIFF chunk is not found.
    const FFTHEADER polar = {1, 3, 4, -0.5, 2.0};
    const std::string body = fftBody(polar);
    // The default header is laid down first and the file's bytes are copied over it: with 10 bytes
    // read, the remaining 16 keep their default values.
    FFTHEADER shortRead = defaultFftHeader; // the first 10 bytes come from the file
    std::memcpy(&shortRead, body.data(), 10);
    FFTHEADER runsOn = defaultFftHeader; // a 10-byte chunk: the read runs on into the next bytes
    // The read asks for the full 26 bytes whatever the chunk size says: 10 of the header, 4 for
    // "JUNK", 4 for its size, 2 for "xy" and 6 zeros. All 26 bytes of the record thus come from
    // the file.
    std::memcpy(&runsOn, (body.substr(0, 10) + "JUNK" + le32(2) + "xy" + std::string(6, '\0')).data(), 26);
    struct Case { const char* what; std::string bytes; FFTHEADER header; } cases[] = {
        {"after data", riff(fmt + data + chunk("fft ", body)), polar},
        {"after data and another chunk", riff(fmt + data + chunk("LIST", "INFO") + chunk("fft ", body)), polar},
        {"before data", riff(fmt + chunk("fft ", body) + data), defaultFftHeader},
        {"outside the RIFF chunk", riff(fmt + data) + chunk("fft ", body), defaultFftHeader},
        {"short at the end of the file", riff(fmt + data + header("fft ", 10) + body.substr(0, 10)), shortRead},
        {"short with more chunks behind", riff(fmt + data + header("fft ", 10) + body.substr(0, 10) + chunk("JUNK", "xy") +
                                                std::string(6, '\0')), runsOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("h.fft"), c.bytes);
        // Starts from a header that is neither the default nor the one in the file, so a default
        // found afterwards was really put there by the open.
        FftHeader = kEarlierHeader;
        open(path("h.fft"));
        EXPECT_TRUE(pt::Boxes().empty());
        EXPECT_EQ(sampleCount, 3);
        EXPECT_TRUE(sameHeader(FftHeader, c.header));
        pt::Reset();
        pt::SetStrict(true);
    }
}

// ---- the prompt and the dialog ---------------------------------------------------------------

TEST_F(FilesTest, OpenWhileModifiedAsksAndCancelKeepsEverything) {
    writeFile(path("new.wav"), riff(chunk("fmt ", fmtBody()) + chunk("data", "xyz")));
    earlierDocument();
    modified = 1;
    pt::AnswerNextBox(IDCANCEL);
    // The command is sent to the window directly, because open() would queue a dialog answer that
    // a cancelled question leaves unused.
    EXPECT_EQ(SendMessage(hwndMain, WM_COMMAND, IDM_OPEN, 0), 0);
    EXPECT_EQ(pt::UnansweredCount(), 0); // no file dialog was shown
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Save changes to earlier.wav?"});
    EXPECT_EQ(pt::Boxes()[0].style, MB_ICONQUESTION | MB_YESNOCANCEL);
    EXPECT_EQ(sampleCount, 100);
    EXPECT_EQ(modified, 1);
    EXPECT_STREQ(captionText, "Sonquill - earlier.wav");
    EXPECT_STREQ(fileTitle, "earlier.wav");
    EXPECT_EQ(selStart, 10);
    EXPECT_TRUE(sameFormat(waveFormat, kEarlierFormat));
    EXPECT_TRUE(sameHeader(FftHeader, kEarlierHeader));

    // Cancel left modified at 1, so the second attempt asks again. This time the answer No lets
    // the dialog come and the new file load.
    pt::AnswerNextBox(IDNO);
    open(path("new.wav"));
    EXPECT_EQ(sampleCount, 3);
    EXPECT_STREQ(fileTitle, "new.wav");
    EXPECT_EQ(modified, 0);
    EXPECT_FALSE(fs::exists(path("earlier.wav"))); // No: nothing was saved
}

TEST_F(FilesTest, OpenWhileModifiedAnsweredYesSavesFirst) {
    writeFile(path("new.wav"), riff(chunk("fmt ", fmtBody()) + chunk("data", "xyz")));
    earlierDocument();
    modified = 1;
    // Taken before the open, which replaces the globals it is built from. The earlier document has
    // a transform kind, so the expected file is 44 + 100 + 34 = 178 bytes long.
    const std::string earlierBytes = expectedFile();
    // Two answers are needed in this order of events: Yes for the question, then the file name for
    // the dialog that appears after the save succeeded.
    pt::AnswerNextBox(IDYES);
    open(path("new.wav"));
    EXPECT_EQ(readFile(path("earlier.wav")), earlierBytes);
    EXPECT_EQ(sampleCount, 3);
    EXPECT_STREQ(fileTitle, "new.wav");

    // When that save fails, nothing is opened and the document stays modified.
    earlierDocument();
    // Only the path is changed and the title stays, so the question still says "earlier.wav" while
    // the error names the full path in the missing directory.
    std::strcpy(filePath, path("no-such-dir/earlier.wav").c_str());
    modified = 1;
    pt::Reset();
    pt::SetStrict(true);
    pt::AnswerNextBox(IDYES);
    // Called directly, because open() would prepare a dialog answer that is not used here and
    // would also expect a result of 0.
    OpenDocument(); // stops before its dialog
    EXPECT_EQ(pt::UnansweredCount(), 1); // only the error box went unanswered
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Save changes to earlier.wav?",
                                                    "Cannot create '" + path("no-such-dir/earlier.wav") + "'."}));
    EXPECT_EQ(sampleCount, 100);
    EXPECT_EQ(modified, 1);
    EXPECT_STREQ(fileTitle, "earlier.wav");
}

TEST_F(FilesTest, CancellingTheDialogChangesNothing) {
    earlierDocument();
    Pump();
    host::ClientOf(hwndMain)->invalid = false;
    // An empty path stands for a cancelled dialog. The document is not modified, so no question
    // comes before it.
    open("");
    EXPECT_TRUE(pt::Boxes().empty());
    EXPECT_EQ(sampleCount, 100);
    EXPECT_STREQ(captionText, "Sonquill - earlier.wav");
    EXPECT_STREQ(fileTitle, "earlier.wav");
    EXPECT_EQ(selStart, 10);
    EXPECT_EQ(selEnd, 20);
    EXPECT_TRUE(sameHeader(FftHeader, kEarlierHeader));
    // The flag was cleared above, so this shows that a cancelled dialog does not even ask for a
    // repaint.
    EXPECT_FALSE(host::ClientOf(hwndMain)->invalid);
}

TEST_F(FilesTest, OpenCommandSetsTheTransportButtons) {
    writeFile(path("s.wav"), riff(chunk("fmt ", fmtBody()) + chunk("data", "sound")));
    // With an empty document there is nothing to move through, so the button starts disabled and
    // its later state must come from the command.
    EXPECT_FALSE(IsWindowEnabled(transportButtons[0].window));
    EXPECT_EQ(SendMessage(hwndMain, WM_COMMAND, IDM_OPEN, 0), 0); // no answer prepared: cancelled
    pt::AnswerNextFileDialog(path("s.wav"));
    EXPECT_EQ(SendMessage(hwndMain, WM_COMMAND, IDM_OPEN, 0), 0);
    EXPECT_EQ(sampleCount, 5);
    EXPECT_TRUE(IsWindowEnabled(transportButtons[0].window)); // rewind
    EXPECT_TRUE(IsWindowEnabled(transportButtons[2].window)); // to end
}

TEST_F(FilesTest, TheSharedDialogRecord) {
    // The addresses are compared, not the text: the dialog record points straight at the
    // document's own buffers, so an accepted name lands there without a further copy.
    EXPECT_EQ(ofn.lpstrFile, filePath);
    EXPECT_EQ(ofn.lpstrFileTitle, fileTitle);
    EXPECT_STREQ(ofn.lpstrDefExt, "WAV");
    // The filter is a row of zero-terminated strings, a label and its pattern in turn, closed by
    // an empty string. The loop stops at that empty one, and the added 1 steps over each
    // terminator.
    const char* f = ofn.lpstrFilter;
    std::vector<std::string> parts;
    while (*f) {
        parts.emplace_back(f);
        f += parts.back().size() + 1;
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"Wave Files (*.WAV)", "*.WAV", "Fourier Transform Files (*.FFT)", "*.FFT",
                                               "All Files (*.*)", "*.*"}));
}

// The names a file dialog lists in a folder, once it has read the folder.
static QStringList listing(QWidget* dialog, const std::string& dir, int atLeast) {
    QStringList names;
    // The model exists only in a dialog drawn by Qt itself. A native dialog of the desktop has no
    // such child, and the test then reports this instead of using a null pointer.
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model) {
        ADD_FAILURE() << "the dialog shows no file system model";
        return names;
    }
    const QModelIndex folder = model->index(QString::fromStdString(dir));
    // The model reads the folder in the background and reports its rows through the event loop, so
    // the events must be processed while waiting. After five seconds the wait ends and the names
    // found so far are returned.
    QElapsedTimer clock;
    clock.start();
    while (model->rowCount(folder) < atLeast && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < model->rowCount(folder); ++i) names << model->fileName(model->index(i, 0, folder));
    // Sorting here makes the result independent of the order the dialog uses. Capital letters come
    // before small ones, so "UPPER.WAV" stands ahead of "lower.wav".
    names.sort();
    return names;
}

// Chooses a name in a file dialog, as typing it does, and accepts it as the dialog's button
// does; a dialog that does not close is cancelled, so that a failure cannot hang the run.
static void chooseAndAccept(QWidget* widget, const char* name) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (!dialog) {
        ADD_FAILURE() << "not a file dialog";
        // The dialog is modal, so it must be closed even on this path, or the call that opened it
        // would not return.
        if (auto* other = qobject_cast<QDialog*>(widget)) other->reject();
        return;
    }
    dialog->selectFile(name); // picks the name in the list
    if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) field->setText(name); // and in the name field
    // QFileDialog declares accept as protected while QDialog has it public. The cast makes the
    // call possible, and since the method is virtual the file dialog's own checks still run.
    static_cast<QDialog*>(dialog)->accept();
    // The dialog stays visible when it rejects the name, for example because it does not exist.
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog did not take " << name;
        dialog->reject();
    }
}

TEST_F(FilesTest, TheRealOpenDialogListsWaveFilesInAnyCaseAndSaveAddsTheExtension) {
    const std::string wave = riff(chunk("fmt ", fmtBody()) + chunk("data", "abcdef"));
    for (const char* name : {"lower.wav", "UPPER.WAV", "Mixed.Wav"}) writeFile(path(name), wave);
    // Neither this file nor the ".fft" one matches the first filter, so they must be missing from
    // the list, while the three spellings of ".wav" must all be there.
    writeFile(path("notes.txt"), "text");
    writeFile(path("spectrum.fft"), wave);
    std::strcpy(filePath, path("lower.wav").c_str()); // the dialog starts in this file's folder

    QStringList filters, listed;
    // The callback has to be registered before OpenDocument, which does not return until the
    // dialog closes. It fills the local lists by reference, and they are checked after the call.
    pt::InteractWithNextDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog) {
            ADD_FAILURE() << "not a file dialog";
            static_cast<QDialog*>(widget)->reject();
            return;
        }
        filters = dialog->nameFilters();
        listed = listing(dialog, dir, 3);
        chooseAndAccept(dialog, "UPPER.WAV");
    });
    OpenDocument();
    EXPECT_EQ(filters, (QStringList{"Wave Files (*.WAV)", "Fourier Transform Files (*.FFT)", "All Files (*.*)"}));
    EXPECT_EQ(listed, (QStringList{"Mixed.Wav", "UPPER.WAV", "lower.wav"}));
    EXPECT_STREQ(fileTitle, "UPPER.WAV");
    EXPECT_EQ(sampleCount, 6);

    // Save As with a bare name gets the default extension.
    pt::InteractWithNextDialog([&](QWidget* widget) {
        // The result is not needed here, the call only waits until the folder has been read.
        listing(widget, dir, 3); // typed once the folder is shown, as a user would
        chooseAndAccept(widget, "copy");
    });
    EXPECT_EQ(SendMessage(hwndMain, WM_COMMAND, IDM_SAVEAS, 0), 0);
    EXPECT_STREQ(fileTitle, "copy.WAV");
    EXPECT_STREQ(captionText, "Sonquill - copy.WAV");
    // The file opened was 8-bit at 8000 Hz with no transform header, so saving it under another
    // name must give back the same bytes.
    EXPECT_EQ(readFile(path("copy.WAV")), wave);
}

TEST_F(FilesTest, APathTooLongForTheNameBuffersIsNotCut) {
    // Cut to 255 bytes the path would name another file; the dialog refuses it instead.
    const std::string longDir = path(std::string(200, 'd'));
    // Both parts are valid names by themselves, 200 and 64 characters, but together with the
    // separator they make at least 265 characters, more than the name buffers can hold.
    fs::create_directory(longDir);
    const std::string longPath = longDir + "/" + std::string(60, 'f') + ".wav";
    earlierDocument();
    pt::AnswerNextFileDialog(longPath);
    OpenDocument();
    EXPECT_STREQ(fileTitle, "earlier.wav");
    EXPECT_EQ(sampleCount, 100);
    EXPECT_TRUE(pt::Boxes().empty());

    pt::AnswerNextFileDialog(longPath);
    // Save As returns 1 here because nothing was saved, whereas a successful save returns 0. The
    // title must stay that of the earlier document.
    EXPECT_EQ(SendMessage(hwndMain, WM_COMMAND, IDM_SAVEAS, 0), 1);
    EXPECT_STREQ(fileTitle, "earlier.wav");
    EXPECT_TRUE(fs::is_empty(longDir));
    // The one entry is the long directory itself, so no file with a shortened name was created
    // beside it.
    EXPECT_EQ(filesIn(dir).size(), 1u);
}

// ---- saves that fail -------------------------------------------------------------------------

TEST_F(FilesTest, AFailedSaveLeavesTheOldFileIntact) {
    // Five samples of transform data: RIFF header 12, fmt 8 + 16, data 8 + 5 + pad, fft 8 + 26,
    // then the RIFF size is written into the header. The device takes `limit` bytes.
    LoadSamples({1, 2, 3, 4, 5});
    // A kind other than 0 is needed so that the two steps of the transform chunk can fail as well.
    FftHeader = {1, 5, 8, -1.0, 3.0};
    // A limit equal to the bytes already written makes the next step fail at once; a limit one
    // lower than a step's end cuts its last byte. So 48 takes four of the five samples, 49 lacks
    // the pad, and 84 has the whole file but no room to rewrite the size.
    struct Case { std::int64_t limit; const char* message; } cases[] = {
        {0, "Cannot create RIFF chunk in '%s'."},     {11, "Cannot create RIFF chunk in '%s'."},
        {12, "Cannot create format chunk in '%s'."},  {20, "Cannot write format of '%s'."},
        {35, "Cannot write format of '%s'."},         {36, "Cannot create data chunk in '%s'."},
        {44, "Cannot write data for '%s'."},          {48, "Cannot write data for '%s'."},
        {49, "Cannot write data for '%s'."} /* the pad byte */,
        {50, "Cannot create fft chunk in '%s'."},     {58, "Cannot write FFT data of '%s'."},
        {83, "Cannot write FFT data of '%s'."},       {84, "Cannot create RIFF chunk in '%s'."} /* the size */,
        {87, "Cannot create RIFF chunk in '%s'."},
    };
    const std::string target = path("keep.wav");
    const std::string old = "the old file, which must survive";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // The old contents are written anew for each limit, and before the limit is set, so each
        // case starts from an intact file.
        writeFile(target, old);
        pt::Reset();
        pt::SetStrict(true);
        mmio_testing::SetMmioWriteLimit(c.limit);
        EXPECT_EQ(SaveFile(target.c_str()), 0);
        // The limit is lifted before the checks, so that it does not outlast the save it is meant
        // for.
        mmio_testing::SetMmioWriteLimit(-1);
        char text[256];
        std::snprintf(text, sizeof text, c.message, target.c_str());
        EXPECT_EQ(boxTexts(), std::vector<std::string>{text});
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"keep.wav"});
    }
    // With room for all 88 bytes the save goes through.
    pt::Reset();
    // The file is 84 bytes long, but the size field is written a second time at the end, so the
    // device has to take 84 + 4 = 88 bytes.
    mmio_testing::SetMmioWriteLimit(88);
    EXPECT_EQ(SaveFile(target.c_str()), 1);
    mmio_testing::SetMmioWriteLimit(-1);
    EXPECT_EQ(readFile(target), expectedFile());
    EXPECT_EQ(sampleCount, 5);
}

TEST_F(FilesTest, FailuresAfterTheLastByteStillKeepTheOldFile) {
    LoadSamples({9, 8, 7});
    const std::string target = path("keep.wav");
    writeFile(target, "old");

    // All bytes have been accepted at this point and the failure comes when they are forced to the
    // disk. It is reported as a failed write of the data.
    mmio_testing::SetMmioSyncFailure(true);
    EXPECT_EQ(SaveFile(target.c_str()), 0);
    mmio_testing::SetMmioSyncFailure(false);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Cannot write data for '" + target + "'."});
    EXPECT_EQ(readFile(target), "old");

    pt::Reset();
    // The new file takes the place of the old one by a rename as the last step. When that fails,
    // the old contents must remain and the temporary file must be removed, which the directory
    // list below confirms.
    files_testing::FailNextRename();
    EXPECT_EQ(SaveFile(target.c_str()), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Cannot create '" + target + "'."});
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"keep.wav"});

    pt::Reset();
    EXPECT_EQ(SaveFile(target.c_str()), 1); // the failure is not sticky
    EXPECT_EQ(readFile(target), expectedFile());
}

TEST_F(FilesTest, TargetsThatCannotBeWritten) {
    LoadSamples({1});
    const std::string readOnly = path("readonly.wav");
    writeFile(readOnly, "locked");
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directory(path("folder.wav"));
    // Permission bits do not stop the superuser, so the read-only case is left out when the tests
    // run with that account.
    const bool root = ::geteuid() == 0; // root may write any file
    struct Case { std::string target; bool refused; } cases[] = {
        {path("missing-dir/x.wav"), true}, {path("folder.wav"), true}, {"", true}, {readOnly, !root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        pt::Reset();
        if (!c.refused) continue;
        EXPECT_EQ(SaveFile(c.target.c_str()), 0);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Cannot create '" + c.target + "'."});
    }
    EXPECT_EQ(readFile(readOnly), root ? readFile(readOnly) : "locked");
    // The failed saves must leave neither a temporary file nor a newly made "missing-dir" behind.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"folder.wav", "readonly.wav"}));
}

TEST_F(FilesTest, ASaveKeepsTheFilesPermissionsAndFollowsLinks) {
    LoadSamples({4, 5, 6, 7});
    const std::string target = path("perm.wav");
    writeFile(target, "old");
    ::chmod(target.c_str(), 0640);
    // The save puts a new file in place of the old one, so the mode 0640 has to be carried over to
    // it.
    ASSERT_EQ(SaveFile(target.c_str()), 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask removes the bits for the file type, leaving the permissions and the special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file gets the usual permissions of a created file, not those of a private temporary.
    const mode_t mask = ::umask(022);
    // With a mask of 022 a created file gets 0666 less the write bits for group and others, which
    // is 0644. The mask is set for this save and put back afterwards, so the result does not
    // depend on the user's settings.
    ASSERT_EQ(SaveFile(path("fresh.wav").c_str()), 1);
    ::umask(mask);
    ASSERT_EQ(::stat(path("fresh.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    const std::string link = path("link.wav");
    fs::create_symlink(target, link);
    LoadSamples({1, 2});
    // A rename onto the link's own name would replace the link with a file. The link must be
    // resolved first, so that it survives and the new bytes are in the file it points to.
    ASSERT_EQ(SaveFile(link.c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), expectedFile());
}

TEST_F(FilesTest, SaveCommandThatFailsKeepsTheDocumentModified) {
    LoadSamples({1, 2, 3});
    modified = 1;
    const std::string target = path("doc.wav");
    writeFile(target, "previous");
    // Both the path and the title are set, so that Save has a file to write to and does not need a
    // name from a dialog.
    std::strcpy(filePath, target.c_str());
    std::strcpy(fileTitle, "doc.wav");
    // Thirty bytes end inside the format record, which takes up bytes 20 to 35, so the save fails
    // before a single sample is written.
    mmio_testing::SetMmioWriteLimit(30);
    EXPECT_EQ(SendMessage(hwndMain, WM_COMMAND, IDM_SAVE, 0), 1);
    mmio_testing::SetMmioWriteLimit(-1);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(readFile(target), "previous");
    // The same command without the limit succeeds and returns 0. Only now is the modified flag
    // cleared, so a failed save cannot make the document look saved.
    EXPECT_EQ(SendMessage(hwndMain, WM_COMMAND, IDM_SAVE, 0), 0);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(readFile(target), expectedFile());
}
