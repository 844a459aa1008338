// Tests of the DOS text streams and file services.
#include "platform/platform.h"

#include <gtest/gtest.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_search.h"
#include "tests/test_util.h"

namespace {

std::vector<std::string> Pieces(const std::string& bytes) {
  ScopedTempDir dir;
  WriteFile("in.txt", bytes);
  PlatFile* file = PlatOpenTextRead("in.txt");
  EXPECT_NE(file, nullptr);
  std::vector<std::string> pieces;
  std::string_view piece;
  while (file != nullptr && PlatReadLinePiece(file, &piece))
    pieces.emplace_back(piece);
  PlatClose(file);
  return pieces;
}

TEST(PlatReadLinePiece, TranslatesLineEndsAndStopsAtCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> pieces;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF becomes LF", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
      {"plain LF kept", "ab\ncd", {"ab\n", "cd"}},
      {"lone CR kept", "a\rb\r\n\r", {"a\rb\n", "\r"}},
      {"Ctrl-Z ends the data", "ab\r\n\x1A" "cd\r\n", {"ab\n"}},
      {"only Ctrl-Z", "\x1A", {}},
      {"only LF", "\n\n", {"\n", "\n"}},
      {"NUL is data", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pieces(c.bytes), c.pieces);
  }
}

TEST(PlatReadLineText, FindsEveryLineEndAndCutsAtTheFirstNul) {
  // Lines of every length around the eight-byte words the search takes,
  // some with NULs, and bytes that differ from "\n" by one bit.
  std::string bytes;
  std::vector<std::string> pieces;
  std::vector<std::string> texts;
  for (size_t length = 0; length < 40; ++length) {
    std::string body;
    for (size_t i = 0; i < length; ++i) body += "\x0B\x0Ex\x8A"[i % 4];
    if (length % 5 == 3) body[length / 2] = '\0';
    bytes += body + (length % 2 == 0 ? "\r\n" : "\n");
    pieces.push_back(body + "\n");
    texts.push_back(pieces.back().substr(0, pieces.back().find('\0')));
  }
  ScopedTempDir dir;
  WriteFile("in.txt", bytes);
  PlatFile* file = PlatOpenTextRead("in.txt");
  ASSERT_NE(file, nullptr);
  std::string_view piece;
  std::string_view text;
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(PlatReadLineText(file, &piece, &text));
    EXPECT_EQ(piece, pieces[i]);
    EXPECT_EQ(text, texts[i]);
  }
  EXPECT_FALSE(PlatReadLineText(file, &piece, &text));
  PlatClose(file);
}

TEST(PlatReadLinePiece, CutsLongLinesIntoPiecesOf4080) {
  const std::string a4079(4079, 'a'), a4080(4080, 'a'), a5000(5000, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> pieces;
  } cases[] = {
      {"4079 and CR LF is one piece", a4079 + "\r\n", {a4079 + "\n"}},
      {"4079 and LF is one piece", a4079 + "\n", {a4079 + "\n"}},
      {"4080 and CR LF is two", a4080 + "\r\nx", {a4080, "\n", "x"}},
      {"4080 and LF is two", a4080 + "\n", {a4080, "\n"}},
      {"5000 is two", a5000 + "\r\n",
       {std::string(4080, 'a'), std::string(920, 'a') + "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pieces(c.bytes), c.pieces);
  }
}

TEST(PlatReadLinePiece, KeepsCrLfSplitAcrossReadBlocks) {
  // Lines of every length around the read block, so that some CR LF pairs
  // straddle a refill of the buffer.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line(static_cast<size_t>(i % 300), 'x');
    bytes += line + "\r\n";
    expected.push_back(line + "\n");
  }
  EXPECT_EQ(Pieces(bytes), expected);
}

TEST(PlatWrite, WritesCrLfAndOverwritesInPlace) {
  ScopedTempDir dir;
  PlatFile* file = PlatCreateText("out.txt");
  ASSERT_NE(file, nullptr);
  PlatWrite(file, "    \nbody\n");
  ASSERT_TRUE(PlatRewind(file));
  PlatWrite(file, "top");
  EXPECT_TRUE(PlatClose(file));
  EXPECT_EQ(ReadFile("out.txt"), "top \r\nbody\r\n");

  file = PlatAppendText("out.txt");
  ASSERT_NE(file, nullptr);
  PlatWrite(file, "more\n");
  PlatClose(file);
  file = PlatOpenTextUpdate("out.txt");
  ASSERT_NE(file, nullptr);
  PlatWrite(file, "T");
  ASSERT_TRUE(PlatSeekEnd(file));
  PlatWrite(file, "end\n");
  PlatClose(file);
  EXPECT_EQ(ReadFile("out.txt"), "Top \r\nbody\r\nmore\r\nend\r\n");
}

// A positioned write replaces bytes in place, line ends translated, on a
// new file and on one opened for update at its end; the stream goes on at
// the end, where it was.
TEST(PlatWriteTextAt, OverwritesInPlaceAndLeavesThePosition) {
  ScopedTempDir dir;
  PlatFile* file = PlatCreateText("out.txt");
  ASSERT_NE(file, nullptr);
  PlatWrite(file, "......\nbody\n");
  ASSERT_TRUE(PlatWriteTextAt(file, 1, "ab\n"));
  PlatWrite(file, "tail\n");
  EXPECT_TRUE(PlatClose(file));
  EXPECT_EQ(ReadFile("out.txt"), ".ab\r\n.\r\nbody\r\ntail\r\n");

  file = PlatOpenTextUpdate("out.txt");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(PlatSeekEnd(file));
  PlatWrite(file, "end\n");
  ASSERT_TRUE(PlatWriteTextAt(file, 0, "AB"));
  PlatWrite(file, "last\n");
  EXPECT_TRUE(PlatClose(file));
  EXPECT_EQ(ReadFile("out.txt"),
            "ABb\r\n.\r\nbody\r\ntail\r\nend\r\nlast\r\n");
}

// The flush of a whole file system works where the system has it, for the
// current folder and a folder by its path.
TEST(PlatSyncFileSystem, WorksWhereTheSystemHasIt) {
  ScopedTempDir dir;
  EXPECT_EQ(PlatOpenFileSystem("missing/"), nullptr);
  for (const std::string& folder : {std::string(), dir.path() + "/"}) {
    SCOPED_TRACE(folder);
    PlatFile* opened = PlatOpenFileSystem(folder);
    EXPECT_EQ(opened != nullptr, PlatSyncsFileSystem());
    if (opened == nullptr) continue;
    WriteFile("a.txt", "abc");
    EXPECT_TRUE(PlatSyncFileSystem(opened));
    EXPECT_TRUE(PlatClose(opened));
  }
}

// A report created over an older file has only its own bytes: an older file
// of several megabytes is emptied on a thread (or at once, without threads),
// a small one at once, and the stream's first write or its close waits for
// it.
TEST(PlatCreateText, EmptiesTheOlderFile) {
  struct Case {
    const char* name;
    size_t olderSize;
    int threadStarts;
    std::string bytes;  // written, then closed
  } cases[] = {
      {"no older file", 0, -1, "new\n"},
      {"a small one", 100, -1, "new\n"},
      {"a large one", 6 << 20, -1, "new\n"},
      {"a large one, closed unwritten", 6 << 20, -1, ""},
      {"a large one without threads", 6 << 20, 0, "new\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    if (c.olderSize > 0) WriteFile("out.txt", std::string(c.olderSize, 'o'));
    PlatFailThreadStartsAfter(c.threadStarts);
    PlatFile* file = PlatCreateText("out.txt");
    PlatFailThreadStartsAfter(-1);
    ASSERT_NE(file, nullptr);
    PlatWrite(file, c.bytes);
    EXPECT_TRUE(PlatClose(file));
    EXPECT_EQ(ReadFile("out.txt"), c.bytes.empty() ? "" : "new\r\n");
  }
}

// A report of many megabytes is handed to the disk while it is written; the
// bytes on disk are still exactly the ones written, through lines, pieces
// longer than the buffer and a rewind to overwrite its start. Without
// threads its writer is tried once (a mend: every flush past 4 MB tried to
// start it again, allocating its buffers each time).
TEST(PlatWrite, LargeReportKeepsEveryByte) {
  for (int threadStarts : {-1, 0}) {  // with its writer thread and without
    SCOPED_TRACE(threadStarts);
    PlatFailThreadStartsAfter(threadStarts);
    ScopedTempDir dir;
    PlatFile* file = PlatCreateText("big.txt");
    ASSERT_NE(file, nullptr);
    const std::string line = "0123456789abcdef0123456789abcdef0123456789\n";
    const std::string onDisk = line.substr(0, line.size() - 1) + "\r\n";
    const std::string bulk(300 * 1024, 'x');  // longer than a write buffer
    std::string expected;
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 20000; ++j) {
        PlatWriteLine(file, line);
        expected += onDisk;
      }
      PlatWriteRaw(file, bulk.data(), bulk.size());
      expected += bulk;
    }
    ASSERT_TRUE(PlatRewind(file));
    PlatWrite(file, "top");
    expected.replace(0, 3, "top");
    EXPECT_TRUE(PlatClose(file));
    EXPECT_GT(expected.size(), size_t{12} << 20);
    EXPECT_EQ(ReadFile("big.txt"), expected);
    EXPECT_EQ(PlatRefusedThreadStarts(), threadStarts == 0 ? 1 : 0);
  }
  PlatFailThreadStartsAfter(-1);
}

#ifdef __linux__
// The processors counted are those the process may run on: pinned to one
// or two of its own, it counts that many.
TEST(PlatUsableProcessors, CountsTheAffinityNotTheMachine) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<int> own;
  for (int cpu = 0; cpu < CPU_SETSIZE && own.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) own.push_back(cpu);
  }
  EXPECT_EQ(PlatUsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
  for (size_t count = 1; count <= own.size(); ++count) {
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (size_t i = 0; i < count; ++i) CPU_SET(own[i], &pinned);
    ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
    EXPECT_EQ(PlatUsableProcessors(), count);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}
#endif

TEST(PlatCreateTempText, CreatesNewFilesOnly) {
  ScopedTempDir dir;
  std::string first, second;
  PlatFile* a = PlatCreateTempText("_ta", &first);
  PlatFile* b = PlatCreateTempText("_ta", &second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind("_ta", 0), 0u);
  EXPECT_LE(first.size(), 8u);
  PlatClose(a);
  PlatClose(b);
  EXPECT_EQ(PlatCreateTextExclusive(first.c_str()), nullptr);
}

// Every kind of operation asks the switch once: failing it gives the
// operation's own failure, and the stream it belongs to says so.
TEST(PlatFailNthOperation, FailsAnyKindOfOperation) {
  struct Case {
    const char* name;
    int failing;  // the operation of the body that fails
    std::function<bool()> body;  // true when the failure was seen
  } cases[] = {
      {"open", 1, [] { return PlatCreateText("a.txt") == nullptr; }},
      {"write buffer", 2, [] { return PlatCreateText("a.txt") == nullptr; }},
      {"write", 3,
       [] {
         PlatFile* file = PlatCreateText("a.txt");
         PlatWrite(file, "x\n");
         return !PlatClose(file);
       }},
      {"close", 3, [] { return !PlatClose(PlatCreateText("a.txt")); }},
      {"flush to the disk", 4,
       [] {
         PlatFile* file = PlatCreateText("a.txt");
         PlatWrite(file, "x\n");
         bool failed = !PlatSync(file);
         return !PlatClose(file) && failed;
       }},
      {"positioned write", 3,
       [] {
         PlatFile* file = PlatCreateText("a.txt");
         bool failed = !PlatWriteTextAt(file, 0, "x");
         return !PlatClose(file) && failed;
       }},
      {"open of a file system", 1,
       [] { return PlatOpenFileSystem("") == nullptr; }},
      {"flush of the file system", 2,
       [] {
         PlatFile* folder = PlatOpenFileSystem("");
         bool failed = folder == nullptr || !PlatSyncFileSystem(folder);
         PlatClose(folder);
         return failed;
       }},
      {"rewind", 3,
       [] {
         PlatFile* file = PlatCreateText("a.txt");
         bool failed = !PlatRewind(file);
         return !PlatClose(file) && failed;
       }},
      {"read", 2,
       [] {
         WriteFile("r.txt", "abc");
         PlatFile* file = PlatOpenRaw("r.txt");
         char bytes[3];
         bool failed = PlatRead(file, bytes, 3) == 0 && PlatReadFailed(file);
         PlatClose(file);
         return failed;
       }},
      {"read buffer", 2,
       [] {
         WriteFile("r.txt", "abc\n");
         PlatFile* file = PlatOpenTextRead("r.txt");
         std::string_view piece;
         bool failed = !PlatReadLinePiece(file, &piece) && PlatReadFailed(file);
         PlatClose(file);
         return failed;
       }},
      {"temporary name", 1,
       [] {
         std::string name;
         return PlatCreateTempText("_ta", &name) == nullptr && name.empty();
       }},
      {"rename", 1,
       [] {
         WriteFile("r.txt", "abc");
         return !PlatRename("r.txt", "s.txt") && FileExists("r.txt");
       }},
      {"delete", 1,
       [] {
         WriteFile("r.txt", "abc");
         return !PlatDelete("r.txt") && FileExists("r.txt");
       }},
      {"thread start", 1,
       [] {
         std::thread thread;
         return !PlatStartThread(&thread, [] {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    PlatFailNthOperation(c.failing);
    EXPECT_TRUE(c.body());
    PlatFailNthOperation(0);
    for (const std::string& name : ListDir(".")) {
      EXPECT_NE(name.substr(0, 3), "_ta") << name;
    }
  }
}

// After its first failed write a stream writes nothing more: no later,
// smaller write lands behind a gap.
TEST(PlatFailNthOperation, StreamWritesNothingAfterItsFirstFailure) {
  ScopedTempDir dir;
  PlatFailNthOperation(3);  // the first write, after the open and buffer
  PlatFile* file = PlatCreateText("a.txt");
  PlatWrite(file, std::string(70000, 'x'));
  PlatWrite(file, "tail\n");
  EXPECT_FALSE(PlatRewind(file));
  PlatWrite(file, "head\n");
  EXPECT_FALSE(PlatClose(file));
  PlatFailNthOperation(0);
  EXPECT_EQ(ReadFile("a.txt"), "");
}

TEST(PlatTextSearch, FindsTheLastLineEndNulAndCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t lastLineEnd;  // npos: none
    size_t nulFrom2;     // PlatFindNul from 2
    size_t beforeCtrlZ;
  } cases[] = {
      {"empty", "", std::string::npos, 0, 0},
      {"no line end", "abc", std::string::npos, 3, 3},
      {"line end first", "\nabc", 0, 4, 4},
      {"line end last", "ab\n", 2, 3, 3},
      {"two line ends", "a\nb\nc", 3, 5, 5},
      {"NUL before from is skipped", std::string("\0a\0\n", 4), 3, 2, 4},
      {"Ctrl-Z first", "\x1A" "a\n", 2, 3, 0},
      {"Ctrl-Z after a line", "a\n\x1A\x1A", 1, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* data = c.bytes.data();
    size_t size = c.bytes.size();
    const char* last = PlatFindLastLineEnd(data, size);
    EXPECT_EQ(last == nullptr ? std::string::npos
                              : static_cast<size_t>(last - data),
              c.lastLineEnd);
    if (size >= 2) {
      EXPECT_EQ(PlatFindNul(data, 2, size), c.nulFrom2);
    }
    EXPECT_EQ(PlatTextBeforeCtrlZ(data, size), c.beforeCtrlZ);
  }
}

TEST(PlatOpen, RefusesDirectoriesAsFiles) {
  ScopedTempDir dir;
  EXPECT_EQ(PlatOpenTextRead("."), nullptr);
  EXPECT_EQ(PlatOpenRaw("."), nullptr);
  EXPECT_EQ(PlatCreateText("."), nullptr);
}

}  // namespace
