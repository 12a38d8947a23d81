// The RIFF chunk layer: searches bounded by the parent and the file, pad bytes, sizes fixed on
// the way out of a written chunk, and reads that never go further than asked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/mmio.h"
#include "test_support.h"

using namespace platform;

namespace {

std::string le32(std::uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
std::string chunk(const char* id, const std::string& body) {
    std::string s = std::string(id, 4) + le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() & 1) s += '\0';
    return s;
}
constexpr FOURCC id(const char (&s)[5]) { return mmioFOURCC(s[0], s[1], s[2], s[3]); }

class MmioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = (std::filesystem::temp_directory_path() / ("sonquill-mmio-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir);
        file = dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".riff";
    }
    void TearDown() override {
        if (h) mmioClose(h, 0);
        platform::mmio_testing::SetMmioWriteLimit(-1);
        std::filesystem::remove_all(dir);
    }
    HMMIO openBytes(const std::string& bytes) {
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        h = mmioOpen(file.c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
        return h;
    }
    std::string contents() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string dir, file;
    HMMIO h = 0;
};

} // namespace

TEST_F(MmioTest, DescendFindsTheFormAndChunksInOrderSkippingPadBytes) {
    const std::string body = chunk("odd ", "abc") + chunk("fmt ", "0123456789abcdef") + chunk("LIST", "INFOxx") +
                             "data" + le32(7) + "samples"; // the last pad byte is missing
    ASSERT_NE(openBytes("RIFF" + le32(static_cast<std::uint32_t>(4 + body.size())) + "WAVE" + body), 0u);

    MMCKINFO riff{};
    riff.fccType = id("AVI ");
    EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
    riff.fccType = id("WAVE");
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0);
    EXPECT_EQ(riff.ckid, id("RIFF"));
    EXPECT_EQ(riff.cksize, 4 + body.size());
    EXPECT_EQ(riff.dwDataOffset, 8u);

    MMCKINFO ck{};
    ck.ckid = id("fmt ");
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0);
    EXPECT_EQ(ck.cksize, 16u);
    EXPECT_EQ(ck.dwDataOffset, 12u + 12 + 8); // behind "odd " and its pad byte
    char four[4];
    ASSERT_EQ(mmioRead(h, four, 4), 4);
    EXPECT_EQ(std::string(four, 4), "0123");
    EXPECT_EQ(mmioAscend(h, &ck, 0), 0);

    // A LIST is found by its form type; the search goes on from where the last one ended.
    MMCKINFO list{};
    list.fccType = id("INFO");
    ASSERT_EQ(mmioDescend(h, &list, &riff, MMIO_FINDLIST), 0);
    ASSERT_EQ(mmioRead(h, four, 2), 2);
    EXPECT_EQ(std::string(four, 2), "xx");
    EXPECT_EQ(mmioAscend(h, &list, 0), 0);

    ck.ckid = id("data");
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0);
    char samples[16] = {};
    EXPECT_EQ(mmioRead(h, samples, 16), 7); // short at the end of the file
    EXPECT_EQ(std::string(samples, 7), "samples");
    EXPECT_EQ(mmioRead(h, samples, 16), 0);
    EXPECT_EQ(mmioAscend(h, &ck, 0), 0); // the missing pad byte at the very end is tolerated

    // Nothing after the last chunk; the fmt chunk lies behind the position now.
    ck.ckid = id("fmt ");
    EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
}

TEST_F(MmioTest, SearchesStopAtTheParentsEnd) {
    // The RIFF chunk claims only the "fmt " chunk; "data" lies behind its end.
    const std::string inside = chunk("fmt ", std::string(16, 'f'));
    ASSERT_NE(openBytes("RIFF" + le32(4 + 24) + "WAVE" + inside + chunk("data", "dd")), 0u);
    MMCKINFO riff{};
    riff.fccType = id("WAVE");
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0);
    MMCKINFO ck{};
    ck.ckid = id("data");
    EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    // Without a parent the search runs to the end of the file.
    ck.ckid = id("data");
    ASSERT_EQ(mmioDescend(h, &ck, nullptr, MMIO_FINDCHUNK), 0);
    EXPECT_EQ(ck.dwDataOffset, 12u + 24 + 8);
}

TEST_F(MmioTest, ClaimedSizesNeverLeadOutOfTheFile) {
    // A chunk whose size runs far past the end: the search ends, a read stops at the end, and
    // leaving the chunk fails without landing inside its claimed data.
    ASSERT_NE(openBytes("RIFF" + le32(0xFFFFFFFFu) + "WAVE" + "fmt " + le32(0xFFFFFFF0u) + std::string(20, 'x')), 0u);
    MMCKINFO riff{};
    riff.fccType = id("WAVE");
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0);
    MMCKINFO ck{};
    ck.ckid = id("fmt ");
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0);
    std::vector<char> buffer(64, 0);
    EXPECT_EQ(mmioRead(h, buffer.data(), 64), 20);
    EXPECT_NE(mmioAscend(h, &ck, 0), 0);
    EXPECT_EQ(mmioRead(h, buffer.data(), 1), 0);
    ck.ckid = id("data");
    EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);

    // Headers cut short are not chunks.
    mmioClose(h, 0);
    for (const std::string& bytes : {std::string(""), std::string("RIFF"), std::string("RIFF\1\0\0"), std::string("RIFF\4\0\0\0WA")}) {
        ASSERT_NE(openBytes(bytes), 0u);
        MMCKINFO r{};
        r.fccType = id("WAVE");
        EXPECT_EQ(mmioDescend(h, &r, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND) << bytes.size();
        mmioClose(h, 0);
        h = 0;
    }
}

TEST_F(MmioTest, WritingCreatesHeadersAndFixesSizesAndPads) {
    h = mmioOpen(file.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    ASSERT_NE(h, 0u);
    MMCKINFO riff{};
    riff.fccType = id("WAVE");
    riff.cksize = 12345; // whatever the record held: fixed on ascent
    ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), 0);
    MMCKINFO ck{};
    ck.ckid = id("abcd");
    ck.cksize = 3; // the true size
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), 0);
    EXPECT_EQ(mmioWrite(h, "xyz", 3), 3);
    EXPECT_EQ(mmioAscend(h, &ck, 0), 0); // pads
    ck = MMCKINFO{};
    ck.ckid = id("efgh");
    ck.cksize = 100; // wrong: fixed on ascent, and padded
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), 0);
    EXPECT_EQ(mmioWrite(h, "12345", 5), 5);
    EXPECT_EQ(mmioAscend(h, &ck, 0), 0);
    EXPECT_EQ(ck.cksize, 5u);
    EXPECT_EQ(mmioAscend(h, &riff, 0), 0);
    EXPECT_EQ(riff.cksize, 4u + 12 + 14);
    MMIOINFO info{};
    EXPECT_EQ(mmioGetInfo(h, &info, 0), 0);
    EXPECT_EQ(mmioClose(h, 0), 0);
    h = 0;
    EXPECT_EQ(contents(), "RIFF" + le32(30) + "WAVE" + "abcd" + le32(3) + std::string("xyz\0", 4) + "efgh" + le32(5) +
                              std::string("12345\0", 6));
}

TEST_F(MmioTest, LargeWritesAndAFullDevice) {
    h = mmioOpen(file.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    ASSERT_NE(h, 0u);
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    EXPECT_EQ(mmioWrite(h, "head", 4), 4);
    EXPECT_EQ(mmioWrite(h, big.data(), static_cast<std::int32_t>(big.size())), static_cast<std::int32_t>(big.size()));
    EXPECT_EQ(mmioWrite(h, "tail", 4), 4);
    EXPECT_EQ(mmioClose(h, 0), 0);
    h = 0;
    EXPECT_EQ(contents(), "head" + big + "tail");

    // The device takes 10 bytes: small writes wait in the buffer, the flush reports the failure.
    h = mmioOpen(file.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    ASSERT_NE(h, 0u);
    platform::mmio_testing::SetMmioWriteLimit(10);
    EXPECT_EQ(mmioWrite(h, "0123456789ab", 12), 12);
    EXPECT_NE(mmioFlush(h, 0), 0);
    EXPECT_EQ(mmioWrite(h, big.data(), 100000), -1); // straight to the device, which is full
    EXPECT_EQ(mmioClose(h, 0), 0);                     // nothing left to write
    h = 0;
    platform::mmio_testing::SetMmioWriteLimit(-1);
    EXPECT_EQ(contents(), "0123456789");
}

TEST_F(MmioTest, InvalidUseIsRefused) {
    EXPECT_EQ(mmioOpen(nullptr, nullptr, MMIO_READ), 0u);
    EXPECT_EQ(mmioOpen("", nullptr, MMIO_READ), 0u);
    EXPECT_EQ(mmioOpen((dir + "/missing").c_str(), nullptr, MMIO_READ), 0u);
    EXPECT_EQ(mmioOpen(dir.c_str(), nullptr, MMIO_READ), 0u); // a directory is not a file
    EXPECT_EQ(mmioOpen((dir + "/nodir/x").c_str(), nullptr, MMIO_CREATE | MMIO_WRITE), 0u);

    char byte;
    MMCKINFO ck{};
    MMIOINFO info{};
    EXPECT_EQ(mmioRead(999, &byte, 1), -1);
    EXPECT_EQ(mmioWrite(999, &byte, 1), -1);
    EXPECT_NE(mmioDescend(999, &ck, nullptr, 0), 0);
    EXPECT_NE(mmioAscend(999, &ck, 0), 0);
    EXPECT_NE(mmioCreateChunk(999, &ck, 0), 0);
    EXPECT_NE(mmioGetInfo(999, &info, 0), 0);
    EXPECT_NE(mmioClose(999, 0), 0);

    ASSERT_NE(openBytes("RIFF"), 0u);
    EXPECT_EQ(mmioRead(h, &byte, -1), -1);
    EXPECT_EQ(mmioWrite(h, "x", 1), -1); // opened for reading only
    EXPECT_NE(mmioCreateChunk(h, &ck, 0), 0);
    EXPECT_EQ(mmioGetInfo(h, &info, 0), 0);
    EXPECT_EQ(mmioClose(h, 0), 0);
    EXPECT_NE(mmioClose(h, 0), 0); // closed already
    h = 0;
}
