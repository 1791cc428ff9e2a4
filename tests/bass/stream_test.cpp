// Sources: streams that loop without a gap, Ogg Vorbis files decoded as streams and as samples,
// missing, corrupt and truncated files, lengths and positions, and tracker modules.
#include <cmath>
#include <cstring>

#include <ogg/ogg.h>
#include <sys/resource.h>

#include "fixture.h"

namespace basstest {
namespace {

using StreamTest = BassTest;

// 44 whole periods of 441 Hz: the tone runs on across the loop point as if it never ended.
TEST_F(StreamTest, LoopingStreamHasNoGapAtTheLoopPoint) {
  plat::bass::SetPcmFile("loop", Tone(441, 4400), kRate, 1);
  HSTREAM s = BASS_StreamCreateFile(FALSE, "loop", 0, 0, BASS_SAMPLE_LOOP);
  ASSERT_NE(s, 0u);
  ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
  std::vector<float> out = plat::bass::Render(3 * 4400 + 100);
  std::vector<float> want = Tone(441, 3 * 4400 + 100);
  for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(out[2 * i], want[i], 1e-5) << "frame " << i;
  EXPECT_EQ(BASS_ChannelGetPosition(s), 2u * 100);
  EXPECT_EQ(BASS_ChannelIsActive(s), (DWORD)BASS_ACTIVE_PLAYING);
}

TEST_F(StreamTest, OggStreamPlaysLoopsAndEndsWithoutTheLoopFlag) {
  std::string path = WriteOgg("tone.ogg", Tone(441, 22050, kRate, 2, 0.5f), kRate, 2);
  HSTREAM s = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_SAMPLE_LOOP);
  ASSERT_NE(s, 0u);
  BASS_CHANNELINFO info;
  ASSERT_TRUE(BASS_ChannelGetInfo(s, &info));
  EXPECT_EQ(info.freq, kRate);
  EXPECT_EQ(info.chans, 2u);
  EXPECT_EQ(info.ctype, (DWORD)BASS_CTYPE_STREAM_OGG);
  EXPECT_EQ(info.flags & BASS_SAMPLE_LOOP, (DWORD)BASS_SAMPLE_LOOP);
  EXPECT_EQ(BASS_ChannelGetLength(s), 4u * 22050);
  BASS_ChannelPlay(s, FALSE);
  std::vector<float> out = plat::bass::Render(3 * 22050);
  // Every 10 ms of the three loops carries the tone: no silent stretch at the loop points.
  for (size_t w = 0; w < out.size() / 882; ++w) {
    float peak = 0;
    for (size_t i = w * 882; i < (w + 1) * 882; ++i) peak = std::max(peak, std::fabs(out[i]));
    ASSERT_GT(peak, 0.4f) << "window " << w;
  }
  BASS_ChannelSetFlags(s, 0);
  plat::bass::Render(22050 + 1024);
  EXPECT_EQ(BASS_ChannelIsActive(s), (DWORD)BASS_ACTIVE_STOPPED);
  ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));  // an ended stream starts from its beginning again
  EXPECT_EQ(BASS_ChannelGetPosition(s), 0u);
  ASSERT_TRUE(BASS_StreamFree(s));
  EXPECT_FALSE(BASS_StreamFree(s));
  EXPECT_FALSE(BASS_ChannelPlay(s, FALSE));
}

TEST_F(StreamTest, OggSampleDecodesWholeAndBackslashesAreSlashes) {
  std::string path = WriteOgg("mono.ogg", Tone(441, 11025, 22050), 22050, 1);
  std::string dos = path;
  for (char& c : dos)
    if (c == '/') c = '\\';
  HSAMPLE s = BASS_SampleLoad(FALSE, dos.c_str(), 0, 0, 16, 0);
  ASSERT_NE(s, 0u);
  BASS_SAMPLE info;
  ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
  EXPECT_EQ(info.freq, 22050u);
  EXPECT_EQ(info.chans, 1u);
  EXPECT_EQ(info.length, 2u * 11025);
  std::vector<unsigned char> bytes = ReadBytes(path);
  EXPECT_NE(BASS_SampleLoad(TRUE, bytes.data(), 0, (DWORD)bytes.size(), 1, 0), 0u);
  EXPECT_NE(BASS_StreamCreateFile(TRUE, bytes.data(), 0, bytes.size(), 0), 0u);
}

TEST_F(StreamTest, MissingCorruptAndTruncatedFilesGiveHandleZero) {
  std::vector<unsigned char> good = ReadBytes(WriteOgg("good.ogg", Tone(441, 44100), kRate, 1));
  ASSERT_GT(good.size(), 1000u);
  std::vector<unsigned char> garbage(5000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = (unsigned char)(i * 7919 % 251);
  std::vector<unsigned char> badHeader = good;
  for (size_t i = 30; i < 60; ++i) badHeader[i] ^= 0x5A;
  const std::string files[] = {
      std::string(VQ_TEST_OUT_DIR) + "/missing.ogg",
      WriteBytes("empty.ogg", {}),
      WriteBytes("garbage.ogg", garbage),
      WriteBytes("header.ogg", badHeader),
      WriteBytes("head.ogg", std::vector<unsigned char>(good.begin(), good.begin() + 200)),
      WriteBytes("half.ogg", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)),
      WriteBytes("short.ogg", std::vector<unsigned char>(good.begin(), good.end() - 1)),
  };
  for (const std::string& f : files) {
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, f.c_str(), 0, 0, BASS_SAMPLE_LOOP), 0u) << f;
    EXPECT_EQ(BASS_SampleLoad(FALSE, f.c_str(), 0, 0, 16, 0), 0u) << f;
    EXPECT_EQ(BASS_MusicLoad(FALSE, f.c_str(), 0, 0, 0x404, 0), 0u) << f;
  }
  EXPECT_EQ(BASS_StreamCreateFile(FALSE, nullptr, 0, 0, 0), 0u);
  EXPECT_NE(BASS_StreamCreateFile(FALSE, WriteBytes("whole.ogg", good).c_str(), 0, 0, 0), 0u);
}

// The Ogg page checksum (polynomial 0x04c11db7, no reflection), over the page with its checksum zeroed.
void FixPageChecksum(std::vector<unsigned char>& file, size_t page) {
  size_t size = 27 + file[page + 26];
  for (int i = 0; i < file[page + 26]; ++i) size += file[page + 27 + i];
  for (int i = 22; i < 26; ++i) file[page + i] = 0;
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= (uint32_t)file[page + i] << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) file[page + 22 + i] = (unsigned char)(crc >> (8 * i));
}

std::vector<size_t> PageOffsets(const std::vector<unsigned char>& file) {
  std::vector<size_t> pages;
  for (size_t i = 0; i + 4 <= file.size(); ++i)
    if (std::memcmp(&file[i], "OggS", 4) == 0) pages.push_back(i);
  return pages;
}

// Where the setup header starts: after the comment header, at the front of the second page's body.
size_t SetupOffset(const std::vector<unsigned char>& file, size_t page) {
  size_t at = page + 27 + file[page + 26];
  for (int i = 0; i < file[page + 26]; ++i) {
    at += file[page + 27 + i];
    if (file[page + 27 + i] < 255) break;
  }
  return at;
}

// Replaced or damaged files either play with finite values in [-1, 1] or take the handle-0 path.
TEST_F(StreamTest, UnusualAndDamagedSourcesPlayCleanlyOrFail) {
  std::vector<float> noisy = Tone(441, 3 * kRate, kRate, 1, 0.5f);  // noise makes many pages
  uint32_t seed = 1;
  for (float& v : noisy) v += 0.3f * (float)((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.15f;
  std::vector<unsigned char> good = ReadBytes(WriteOgg("base.ogg", noisy, kRate, 1));
  std::vector<size_t> pages = PageOffsets(good);
  ASSERT_GT(pages.size(), 6u);
  std::vector<unsigned char> hole = good;  // a damaged page in the middle fails its checksum
  for (size_t i = pages[4] + 40; i < pages[4] + 80; ++i) hole[i] ^= 0xFF;
  std::vector<unsigned char> same = good;
  FixPageChecksum(same, pages[0]);
  ASSERT_EQ(same, good);  // the checksum is computed right, so the zero rate itself is what fails
  std::vector<unsigned char> zeroRate = good;  // the identification header's rate field
  for (size_t i = 12; i < 16; ++i) zeroRate[pages[0] + 28 + i] = 0;
  FixPageChecksum(zeroRate, pages[0]);
  // The first codebook's first two codes both one bit long: no prefix code, and libvorbis, which reads
  // the header without complaint, would divide by zero when decoding with the book it failed to build.
  std::vector<unsigned char> tree = good;
  size_t setup = SetupOffset(tree, pages[1]);
  ASSERT_EQ(std::memcmp(&tree[setup], "\x05vorbis", 7), 0);
  ASSERT_EQ(tree[setup + 16] & 3, 0);  // unordered and not sparse: 5-bit lengths from bit 2 on
  tree[setup + 16] &= 0x03;
  tree[setup + 17] &= 0xF0;
  FixPageChecksum(tree, pages[1]);
  std::vector<float> wild = Tone(441, 8000);
  wild[100] = NAN, wild[200] = INFINITY, wild[300] = 5.0f, wild[400] = -7.0f;
  plat::bass::SetPcmFile("wild", wild, kRate, 1);
  plat::bass::SetPcmFile("long", std::vector<float>(61 * 8000, 0.1f), 8000, 1);
  struct Case {
    std::string path;
    bool stream, sample;
  } cases[] = {
      {WriteOgg("quad.ogg", Tone(441, kRate, kRate, 4, 0.5f), kRate, 4), true, true},  // mixed down
      {WriteBytes("hole.ogg", hole), true, true},
      {WriteBytes("zero-rate.ogg", zeroRate), false, false},
      {WriteBytes("bad-codebook.ogg", tree), false, false},
      {"wild", true, true},
      {"long", true, false},  // over a minute is too long to hold in memory
  };
  for (const Case& k : cases) {
    HSTREAM s = BASS_StreamCreateFile(FALSE, k.path.c_str(), 0, 0, 0);
    HSAMPLE m = BASS_SampleLoad(FALSE, k.path.c_str(), 0, 0, 1, 0);
    EXPECT_EQ(s != 0, k.stream) << k.path;
    EXPECT_EQ(m != 0, k.sample) << k.path;
    BASS_ChannelPlay(s, FALSE);
    BASS_ChannelPlay(BASS_SampleGetChannel(m, FALSE), FALSE);
    std::vector<float> out = plat::bass::Render(3 * kRate + 4096);
    for (float v : out) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f) << k.path;
    float fft[256];
    if (s) {
      ASSERT_NE(BASS_ChannelGetData(s, fft, BASS_DATA_FFT512), 0xFFFFFFFFu);
      for (float v : fft) ASSERT_TRUE(std::isfinite(v)) << k.path;
    }
    BASS_StreamFree(s);
    BASS_SampleFree(m);
  }
}

// The file's pages, walked by their headers (not by searching for the capture pattern).
std::vector<size_t> WalkPages(const std::vector<unsigned char>& file) {
  std::vector<size_t> pages;
  for (size_t at = 0; at + 27 <= file.size();) {
    pages.push_back(at);
    size_t size = 27 + file[at + 26];
    for (int i = 0; i < file[at + 26]; ++i) size += file[at + 27 + i];
    at += size;
  }
  return pages;
}

// The same stream under another serial number, so that it can follow another as a chained link.
std::vector<unsigned char> WithSerial(std::vector<unsigned char> file, uint32_t serial) {
  for (size_t page : WalkPages(file)) {
    for (int i = 0; i < 4; ++i) file[page + 14 + i] = (unsigned char)(serial >> (8 * i));
    FixPageChecksum(file, page);
  }
  return file;
}

// The first codebook's first two codes both one bit long (see UnusualAndDamagedSourcesPlayCleanlyOrFail).
std::vector<unsigned char> WithBadCodebook(std::vector<unsigned char> file) {
  std::vector<size_t> pages = WalkPages(file);
  size_t setup = SetupOffset(file, pages[1]);
  EXPECT_EQ(std::memcmp(&file[setup], "\x05vorbis", 7), 0);
  file[setup + 16] &= 0x03;
  file[setup + 17] &= 0xF0;
  FixPageChecksum(file, pages[1]);
  return file;
}

std::vector<unsigned char> Concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every link of a chained file is checked: a bad codebook in the second link, which decoding reaches
// only after the first link has played (or by seeking), refuses the file as a stream and as a sample
// just as one in the first link does. A sound chain plays both links.
TEST_F(StreamTest, ChainedFilesAreRefusedWhenAnyLinkHasABadCodebook) {
  const std::vector<unsigned char> first = ReadBytes(WriteOgg("link1.ogg", Tone(441, 11025), kRate, 1));
  const std::vector<unsigned char> second =
      WithSerial(ReadBytes(WriteOgg("link2.ogg", Tone(882, 22050, kRate, 1, 0.5f), kRate, 1)), 8);
  const std::string good = WriteBytes("chain.ogg", Concat(first, second));
  const std::string badSecond = WriteBytes("chain-bad-second.ogg", Concat(first, WithBadCodebook(second)));
  const std::string badFirst = WriteBytes("chain-bad-first.ogg", Concat(WithBadCodebook(first), second));
  const std::string badMiddle =
      WriteBytes("chain-bad-middle.ogg", Concat(Concat(first, WithBadCodebook(second)), WithSerial(first, 9)));

  for (const std::string& f : {badSecond, badFirst, badMiddle}) {
    HSTREAM bad = BASS_StreamCreateFile(FALSE, f.c_str(), 0, 0, BASS_SAMPLE_LOOP);
    EXPECT_EQ(bad, 0u) << f;
    if (bad) {  // what the refusal prevents: decoding the bad link stops the process
      BASS_ChannelSetPosition(bad, BASS_ChannelGetLength(bad) - 2);
      BASS_ChannelPlay(bad, FALSE);
      plat::bass::Render(3 * kRate);
      BASS_StreamFree(bad);
    }
    EXPECT_EQ(BASS_SampleLoad(FALSE, f.c_str(), 0, 0, 1, 0), 0u) << f;
    const std::vector<unsigned char> bytes = ReadBytes(f);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, bytes.data(), 0, bytes.size(), 0), 0u) << f;
  }

  HSTREAM s = BASS_StreamCreateFile(FALSE, good.c_str(), 0, 0, BASS_SAMPLE_LOOP);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(BASS_ChannelGetLength(s), 2u * (11025 + 22050));
  ASSERT_TRUE(BASS_ChannelSetPosition(s, 2 * 22050));  // inside the second link
  ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
  std::vector<float> out = plat::bass::Render(11025 + 11025);
  // The rest of the second link's quieter tone, then the first link's again from the loop.
  EXPECT_NEAR(Peak(std::vector<float>(out.begin(), out.begin() + 2 * 11025 - 2048), 0, 2), 0.5f, 0.05f);
  EXPECT_GT(Peak(std::vector<float>(out.begin() + 2 * 11025 + 2048, out.end()), 0, 2), 0.9f);
  HSAMPLE m = BASS_SampleLoad(FALSE, good.c_str(), 0, 0, 1, 0);
  ASSERT_NE(m, 0u);
  BASS_SAMPLE info;
  ASSERT_TRUE(BASS_SampleGetInfo(m, &info));
  EXPECT_EQ(info.length, 2u * (11025 + 22050));
}

// A 4 KB setup header declaring 256 codebooks of millions of entries each (coded compactly, as runs
// of equal lengths) is refused as a stream and as a sample; walking every entry it declares took
// minutes.
TEST_F(StreamTest, CodebooksDeclaringMillionsOfEntriesAreRefused) {
  const std::string path = std::string(VQ_TEST_DATA_DIR) + "/codebooks-256-huge.ogg";
  ASSERT_EQ(ReadBytes(path).size(), 4042u);
  EXPECT_EQ(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(BASS_SampleLoad(FALSE, path.c_str(), 0, 0, 1, 0), 0u);
}

// An Ogg file of a mono 44.1 kHz identification header, an empty comment header, the given setup
// header and one empty audio packet, with valid checksums.
std::vector<unsigned char> OggWithSetup(const std::vector<unsigned char>& setup) {
  std::vector<unsigned char> out;
  ogg_stream_state os;
  ogg_stream_init(&os, 5);
  unsigned char id[30] = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 1, 0x44, 0xAC, 0, 0};
  id[28] = 0xB8;  // block sizes 256 and 2048
  id[29] = 1;     // framing
  unsigned char comment[16] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
  unsigned char audio[1] = {0};
  std::vector<unsigned char> setupCopy = setup;
  ogg_packet packets[4] = {{id, 30, 1, 0, 0, 0},
                           {comment, 16, 0, 0, 0, 1},
                           {setupCopy.data(), (long)setupCopy.size(), 0, 0, 0, 2},
                           {audio, 1, 0, 1, 0, 3}};
  ogg_page page;
  for (int k = 0; k < 4; ++k) {
    ogg_stream_packetin(&os, &packets[k]);
    while (ogg_stream_flush(&os, &page)) {
      out.insert(out.end(), page.header, page.header + page.header_len);
      out.insert(out.end(), page.body, page.body + page.body_len);
    }
  }
  ogg_stream_clear(&os);
  return out;
}

// `books` books of 2^lengthBits entries of `dim` dimensions, every code lengthBits long (a complete
// code), coded as one run of equal lengths, without lookup tables: a few bytes each.
std::vector<unsigned char> RunCodedSetup(int books, int lengthBits, int dim) {
  oggpack_buffer pb;
  oggpack_writeinit(&pb);
  for (const char c : {'\x05', 'v', 'o', 'r', 'b', 'i', 's'}) oggpack_write(&pb, (unsigned char)c, 8);
  oggpack_write(&pb, books - 1, 8);
  const unsigned long entries = 1ul << lengthBits;
  for (int b = 0; b < books; ++b) {
    oggpack_write(&pb, 0x564342, 24);
    oggpack_write(&pb, dim, 16);
    oggpack_write(&pb, entries, 24);
    oggpack_write(&pb, 1, 1);               // ordered
    oggpack_write(&pb, lengthBits - 1, 5);  // the first length
    oggpack_write(&pb, entries, lengthBits + 1);
    oggpack_write(&pb, 0, 4);  // no lookup
  }
  std::vector<unsigned char> setup(oggpack_get_buffer(&pb), oggpack_get_buffer(&pb) + oggpack_bytes(&pb));
  oggpack_writeclear(&pb);
  setup.resize(setup.size() + 8);  // the rest of the header, which is never reached
  return setup;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Setup headers of a few kilobytes whose well-formed books declare far more entries or values than any
// encoder writes are refused before libvorbis unpacks them: it took a gigabyte, and seconds, to reach
// the end of the first header and refuse it there.
TEST_F(StreamTest, BooksFarLargerThanAnyEncoderWritesAreRefused) {
  const std::string entries = WriteBytes("entries.ogg", OggWithSetup(RunCodedSetup(255, 22, 1)));
  const std::string values = WriteBytes("values.ogg", OggWithSetup(RunCodedSetup(1, 16, 64)));
  ASSERT_LT(ReadBytes(entries).size(), 4096u);
  const long before = PeakKilobytes();
  for (const std::string& f : {entries, values}) {
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, f.c_str(), 0, 0, 0), 0u) << f;
    EXPECT_EQ(BASS_SampleLoad(FALSE, f.c_str(), 0, 0, 1, 0), 0u) << f;
  }
  EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

TEST_F(StreamTest, PositionsLengthsAndSeeking) {
  plat::bass::SetPcmFile("stereo", Tone(441, 44100, kRate, 2), kRate, 2);
  HSTREAM s = BASS_StreamCreateFile(FALSE, "stereo", 0, 0, 0);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(BASS_ChannelGetLength(s), 4u * 44100);
  EXPECT_EQ(BASS_ChannelSeconds2Bytes(s, 0.5f), 4u * 22050);
  EXPECT_FLOAT_EQ(BASS_ChannelBytes2Seconds(s, 4 * 22050), 0.5f);
  ASSERT_TRUE(BASS_ChannelSetPosition(s, 4 * 10000));
  EXPECT_EQ(BASS_ChannelGetPosition(s), 4u * 10000);
  BASS_ChannelPlay(s, FALSE);
  plat::bass::Render(1000);
  EXPECT_EQ(BASS_ChannelGetPosition(s), 4u * 11000);
  BASS_ChannelStop(s);
  BASS_ChannelPlay(s, FALSE);  // a stopped stream goes on where it was
  EXPECT_EQ(BASS_ChannelGetPosition(s), 4u * 11000);
  BASS_ChannelPlay(s, TRUE);
  EXPECT_EQ(BASS_ChannelGetPosition(s), 0u);
  EXPECT_FALSE(BASS_ChannelSetPosition(s, 4 * 44100));
  EXPECT_EQ(BASS_ChannelGetLength(0), (QWORD)-1);
  EXPECT_LT(BASS_ChannelBytes2Seconds(0, 4), 0.0f);
}

TEST_F(StreamTest, TrackerModulePlaysThroughLibopenmpt) {
  std::string path = WriteBytes("tiny.mod", TinyModule());
  HMUSIC m = BASS_MusicLoad(FALSE, path.c_str(), 0, 0, BASS_SAMPLE_LOOP | BASS_MUSIC_RAMPS, 0);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(BASS_MusicGetOrders(m), 1u);
  BASS_CHANNELINFO info;
  ASSERT_TRUE(BASS_ChannelGetInfo(m, &info));
  EXPECT_EQ(info.ctype, (DWORD)BASS_CTYPE_MUSIC_MOD);
  EXPECT_EQ(BASS_MusicGetAttribute(m, BASS_MUSIC_ATTRIB_AMPLIFY), 50u);
  EXPECT_TRUE(BASS_MusicSetAttribute(m, BASS_MUSIC_ATTRIB_AMPLIFY, 80));
  EXPECT_EQ(BASS_MusicGetAttribute(m, BASS_MUSIC_ATTRIB_AMPLIFY), 80u);
  EXPECT_FALSE(BASS_MusicSetAttribute(m, BASS_MUSIC_ATTRIB_BPM, 140));
  BASS_ChannelPlay(m, FALSE);
  std::vector<float> out = plat::bass::Render(kRate * 4);  // past the module's end: it loops
  EXPECT_GT(Peak(std::vector<float>(out.end() - 4410, out.end())), 0.05f);
  EXPECT_EQ(BASS_ChannelIsActive(m), (DWORD)BASS_ACTIVE_PLAYING);
  float fft[256];
  EXPECT_NE(BASS_ChannelGetData(m, fft, BASS_DATA_FFT512), 0xFFFFFFFFu);
  EXPECT_FALSE(BASS_StreamFree(m));  // a module is not a stream
  ASSERT_TRUE(BASS_MusicFree(m));
  EXPECT_EQ(BASS_MusicGetOrders(m), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace basstest
