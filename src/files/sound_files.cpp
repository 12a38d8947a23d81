// Reading and writing RIFF WAVE files and spectrum files.
//
// Layout written: "RIFF" size "WAVE", "fmt " 16 (the document's format), "data" N (the samples,
// a zero pad byte after an odd count), and for transform data "fft " 26 (the transform header).
// Reading accepts any RIFF WAVE file whose "fmt " chunk says PCM mono, then takes the "data"
// chunk and, after it, an optional "fft " chunk.
//
// Saving never writes over the file already on disk: the new file is written beside it under
// a temporary name and renamed over it only when every byte has been written.
#include "files/sound_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "document/command_dispatcher.h"
#include "document/sound_document.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "shell/message_boxes.h"
#include "shell/startup.h"

using namespace platform;

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr FOURCC kFft = mmioFOURCC('f', 'f', 't', ' ');

// The RIFF chunk of the file being read or written.
MMCKINFO riffChunk;

bool failNextRename = false;

const char* formatMessage(int result) {
    switch (result) {
    case -1: return "Cannot find audio format in '%s'.";
    case -2: return "Bad audio format in '%s'.";
    case -3: return "Error reading audio format in '%s'.";
    default: return "Bad file format for '%s'.";
    }
}

const char* sampleMessage(std::int32_t result) {
    switch (result) {
    case -1: return "No sample data for '%s'.";
    case -4: return "Cannot get sample data for '%s'.";
    default: return "Error reading sample data for '%s'.";
    }
}

// Reads the open file into the document; the message to report, or nullptr.
const char* readDocument(HMMIO file) {
    riffChunk = MMCKINFO{};
    riffChunk.fccType = kWave;
    if (mmioDescend(file, &riffChunk, nullptr, MMIO_FINDRIFF) != 0) return "'%s' is not a WAVE format file.";

    PCMWAVEFORMAT format{};
    if (const int result = ReadFormatChunk(file, &format); result != 0) return formatMessage(result);
    if (format.wFormatTag != WAVE_FORMAT_PCM) return "'%s' is not in PCM audio format.";
    if (format.nChannels != 1) return "'%s' is not monoaural.";
    waveFormat = format;
    playFormat = format;
    recordFormat = format;

    const std::int32_t samples = ReadSampleChunk(file, SampleBuffer);
    if (samples < 0) return sampleMessage(samples);
    sampleCount = samples;
    return nullptr;
}

// Steps of writing the sound into an open file; the message of the first step that failed,
// or nullptr. Each step's bytes are handed to the file before the next step begins, so that a
// full device is reported by the step whose bytes did not fit.
const char* writeDocument(HMMIO file) {
    riffChunk = MMCKINFO{};
    riffChunk.fccType = kWave; // its size is fixed on the way out
    if (mmioCreateChunk(file, &riffChunk, MMIO_CREATERIFF) != 0 || mmioFlush(file, 0) != 0)
        return "Cannot create RIFF chunk in '%s'.";

    MMCKINFO chunk{};
    chunk.ckid = kFmt;
    chunk.cksize = sizeof(PCMWAVEFORMAT);
    if (mmioCreateChunk(file, &chunk, 0) != 0 || mmioFlush(file, 0) != 0) return "Cannot create format chunk in '%s'.";
    if (mmioWrite(file, &waveFormat, sizeof waveFormat) != static_cast<std::int32_t>(sizeof waveFormat) ||
        mmioAscend(file, &chunk, 0) != 0 || mmioFlush(file, 0) != 0)
        return "Cannot write format of '%s'.";

    chunk = MMCKINFO{};
    chunk.ckid = kData;
    chunk.cksize = static_cast<std::uint32_t>(sampleCount);
    if (mmioCreateChunk(file, &chunk, 0) != 0 || mmioFlush(file, 0) != 0) return "Cannot create data chunk in '%s'.";
    if (mmioWrite(file, SampleBuffer, sampleCount) != sampleCount || mmioAscend(file, &chunk, 0) != 0 ||
        mmioFlush(file, 0) != 0)
        return "Cannot write data for '%s'.";

    if (FftHeader.dataKind != 0) {
        chunk = MMCKINFO{};
        chunk.ckid = kFft;
        chunk.cksize = sizeof(FFTHEADER);
        if (mmioCreateChunk(file, &chunk, 0) != 0 || mmioFlush(file, 0) != 0) return "Cannot create fft chunk in '%s'.";
        if (mmioWrite(file, &FftHeader, sizeof FftHeader) != static_cast<std::int32_t>(sizeof FftHeader) ||
            mmioAscend(file, &chunk, 0) != 0 || mmioFlush(file, 0) != 0)
            return "Cannot write FFT data of '%s'.";
    }

    // Leaving the RIFF chunk writes its true size into the header.
    if (mmioAscend(file, &riffChunk, 0) != 0 || mmioFlush(file, 0) != 0) return "Cannot create RIFF chunk in '%s'.";
    return nullptr;
}

// The file that a save replaces: the target of a symbolic link rather than the link itself.
std::string replacedFile(const char* path) {
    struct stat st {};
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path, resolved)) return resolved;
    }
    return path;
}

// Whether a file at path may be written: it does not exist yet, or it is a writable regular file.
bool replaceable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

// Reserves a new, empty file beside target; its name, or "" when none can be made.
std::string reserveTemporary(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > 200) name.resize(200); // leave room within the longest file name
    const std::string stem = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." + name + ".save-";
    static std::uint32_t counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint32_t tag = static_cast<std::uint32_t>(::getpid()) * 2654435761u + ++counter * 40503u +
                                  static_cast<std::uint32_t>(std::time(nullptr));
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", tag);
        const std::string candidate = stem + suffix;
        // Created new, with the permissions of any newly created file (the process's mask applies).
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

// The new file takes over the permissions of the file it replaces.
void takePermissions(const std::string& temporary, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) ::chmod(temporary.c_str(), st.st_mode & 07777);
}

} // namespace

int ReadFormatChunk(HMMIO file, PCMWAVEFORMAT* destination) {
    MMCKINFO chunk{};
    chunk.ckid = kFmt;
    if (mmioDescend(file, &chunk, &riffChunk, MMIO_FINDCHUNK) != 0) return -1;
    if (chunk.cksize < sizeof(PCMWAVEFORMAT)) return -2;
    if (mmioRead(file, destination, sizeof(PCMWAVEFORMAT)) != static_cast<std::int32_t>(sizeof(PCMWAVEFORMAT))) return -3;
    if (mmioAscend(file, &chunk, 0) != 0) return -4;
    return 0;
}

std::int32_t ReadSampleChunk(HMMIO file, std::uint8_t* destination) {
    MMCKINFO chunk{};
    chunk.ckid = kData;
    if (mmioDescend(file, &chunk, &riffChunk, MMIO_FINDCHUNK) != 0) return -1;
    MMIOINFO info{};
    if (mmioGetInfo(file, &info, 0) != 0) return -4;

    // A chunk larger than the sample memory is cut to it.
    const std::uint32_t capacity = bufferCapacity > 0 ? static_cast<std::uint32_t>(bufferCapacity) : 0;
    const std::uint32_t wanted = chunk.cksize > capacity ? capacity : chunk.cksize;
    const std::int32_t n = static_cast<std::int32_t>(wanted);
    const std::int32_t got = mmioRead(file, destination, n);
    if (got == -1 || (got == 0 && n > 0)) return -3;
    mmioAscend(file, &chunk, 0);

    // The transform header, when the file carries one after the samples.
    FftHeader = defaultFftHeader;
    MMCKINFO fft{};
    fft.ckid = kFft;
    if (mmioDescend(file, &fft, &riffChunk, MMIO_FINDCHUNK) == 0) {
        mmioRead(file, &FftHeader, sizeof FftHeader);
        mmioAscend(file, &fft, 0);
    }
    return got;
}

int OpenDocument() {
    if (!QuerySaveChanges()) return 0;
    if (!GetOpenFileName(&ofn)) return 0;
    ShowTitledCaption();
    sampleCount = 0; // the previous sound is gone from here on

    const HMMIO file = mmioOpen(filePath, nullptr, MMIO_READ | MMIO_ALLOCBUF);
    const char* message = file ? readDocument(file) : "Cannot open '%s'.";
    if (message) ReportError(message, fileTitle);
    if (file) mmioClose(file, 0);

    modified = 0;
    SetSelection(0, 0);
    if (sampleCount > 0) {
        viewOrigin = 0;
        RedrawWindow(hwndMain, nullptr, 0, RDW_INVALIDATE);
    }
    return 0;
}

int SaveFile(const char* path) {
    const char* name = path ? path : "";
    const std::string target = *name ? replacedFile(name) : std::string();
    const std::string temporary = !target.empty() && replaceable(target) ? reserveTemporary(target) : std::string();
    const HMMIO file = temporary.empty() ? 0 : mmioOpen(temporary.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    if (!file) {
        if (!temporary.empty()) std::remove(temporary.c_str());
        ReportError("Cannot create '%s'.", name);
        return 0;
    }

    const char* failure = writeDocument(file);
    if (!failure && mmioFlushToDisk(file) != 0) failure = "Cannot write data for '%s'.";
    if (mmioClose(file, 0) != 0 && !failure) failure = "Cannot write data for '%s'.";
    if (!failure) {
        takePermissions(temporary, target);
        const bool renamed = !failNextRename && std::rename(temporary.c_str(), target.c_str()) == 0;
        failNextRename = false;
        if (!renamed) failure = "Cannot create '%s'.";
    }
    if (failure) {
        std::remove(temporary.c_str());
        ReportError(failure, name);
        return 0;
    }
    return 1;
}

namespace files_testing {
void FailNextRename() { failNextRename = true; }
} // namespace files_testing
