// End-to-end tests of the reports for scripts: the JSON and the CSV of a run
// read by real parsers (Python's json and csv modules, from
// tests/check_reports.py), the JSON validated against the documented
// schema, and both checked against the text reports of the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/platform.h"
#include "tests/test_util.h"

namespace {

const char kDateLine[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  15 Mar 2002 Brindle\r\n";

// Runs the tool in the current directory with every report, then the
// checker; its findings are the failure text.
void RunAndCheck(std::vector<std::string> args, const std::string& codePage) {
  for (const char* report :
       {"/o:files.txt", "/s:summary.txt", "/i:info.txt", "--json=report.json",
        "--csv=report.csv"}) {
    args.push_back(report);
  }
  args.push_back("--codepage=" + codePage);
  RunResult run = RunInProcess(args);
  ASSERT_EQ(run.status, 0) << run.console << run.errors;
  EXPECT_EQ(run.errors, "");
  // The checker runs through the POSIX shell, which a Windows build has not.
  if (RunShell("exit 0") != 0) return;
  std::string command = "/usr/bin/python3 " +
                        ShellQuoted(SourcePath("tests/check_reports.py")) + " " +
                        ShellQuoted(SourcePath("docs/korvath-schema.json")) +
                        " . " + codePage + " > check.txt 2>&1";
  EXPECT_EQ(RunShell(command), 0) << ReadFile("check.txt");
}

void GenerateLog(const std::string& options, const std::string& size) {
  ASSERT_EQ(RunShell(ShellQuoted(KORVATH_GEN_LOG) + " " + options + " " +
                     size + " log.txt > /dev/null"),
            0);
}

TEST(ScriptReports, ExampleLogsAgreeWithTextReports) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"English example", {SourcePath("examples/brindle.log")}},
      {"German example with its .lng",
       {SourcePath("examples/brindle_de.log"),
        "/l:" + SourcePath("examples/brindle_de.lng")}},
      // TIC, request and other files stay out of the files list and CSV
      // but count in the summary.
      {"filter NA", {SourcePath("examples/brindle.log"), "/NA"}},
      // Nothing is listed: the files list stays empty, the CSV keeps its
      // header.
      {"empty filter", {SourcePath("examples/brindle.log"), "/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    RunAndCheck(c.args, "437");
  }
}

TEST(ScriptReports, GeneratedLogsAgreeWithTextReports) {
  if (RunShell("exit 0") != 0) GTEST_SKIP() << "no POSIX shell";
  {
    SCOPED_TRACE("English");
    ScopedTempDir dir;
    GenerateLog("--seed 7 --lang en", "400K");
    RunAndCheck({"log.txt"}, "437");
  }
  {
    SCOPED_TRACE("German");
    ScopedTempDir dir;
    GenerateLog("--seed 8 --lang de --lng-out de.lng", "400K");
    RunAndCheck({"log.txt", "/l:de.lng"}, "850");
  }
}

// The rows of the files list and of the CSV are formatted on a thread of
// their own where the processors allow and a thread can be had, else where
// the pass records them, and the JSON's addresses in chunks on threads
// beside each other: the same bytes every way, over more rows than the
// thread's batches hold at once.
TEST(ScriptReports, ReportsAreTheSameWithAndWithoutTheirThreads) {
  if (RunShell("exit 0") != 0) GTEST_SKIP() << "no POSIX shell";
  ScopedTempDir dir;
  GenerateLog("--seed 9 --lang en", "2M");
  std::string filesList;
  std::string csv;
  std::string json;
  struct Way {
    unsigned processors;
    int threadStarts;
  } ways[] = {
      {1, -1},  // one processor: no threads, every report written at once
      {2, 0},   // no thread can be started
      {2, 1},   // the rows' thread alone (it starts first)
      {2, -1},  // every thread
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(testing::Message() << way.processors << " processors, "
                                    << way.threadStarts << " thread starts");
    PlatSetUsableProcessors(way.processors);
    PlatFailThreadStartsAfter(way.threadStarts);
    RunResult run = RunInProcess(
        {"log.txt", "/o:files.txt", "--csv=report.csv", "--json=report.json"});
    PlatFailThreadStartsAfter(-1);
    PlatSetUsableProcessors(0);
    ASSERT_EQ(run.status, kExitOk) << run.console;
    if (filesList.empty()) {
      filesList = ReadFile("files.txt");
      csv = ReadFile("report.csv");
      json = ReadFile("report.json");
      EXPECT_GT(std::count(csv.begin(), csv.end(), '\n'), 5000);
      // Addresses enough for the JSON's objects to be formatted in chunks
      // beside each other where the threads can be had.
      size_t addresses = 0;
      for (size_t at = json.find("\"zone\": "); at != std::string::npos;
           at = json.find("\"zone\": ", at + 1)) {
        ++addresses;
      }
      EXPECT_GT(addresses, 1000u);
    } else {
      EXPECT_TRUE(ReadFile("files.txt") == filesList);
      EXPECT_TRUE(ReadFile("report.csv") == csv);
      EXPECT_TRUE(ReadFile("report.json") == json);
    }
  }
}

// Fields that CSV must quote, a log without any year, names and an address
// in code page bytes.
TEST(ScriptReports, AwkwardTextsAgreeWithTextReports) {
  ScopedTempDir dir;
  WriteFile("log.txt",
            "08:00:00  Address:  2:345/67.8\r\n"
            "08:00:05  Recv: A,B\"C.TXT (850), CPS: 850\r\n"
            "08:00:06  Recv: \x80\x94\xE1.PKT (1024), CPS: 0\r\n"
            "08:00:07  Sent: \"Q\".REQ (12), CPS: 4\r\n"
            "08:00:20  (+) Session completed\r\n"
            "08:00:21  (%) Traffic: 850/12, on-line 0:00:30\r\n"
            "09:00:00  Address:  2:345/68\x8E\r\n"
            "09:00:05  Sent: X.MO0 (2000000), CPS: 1000\r\n"
            "09:00:10  (!) Session aborted\r\n");
  RunAndCheck({"log.txt"}, "437");
  std::string json = ReadFile("report.json");
  EXPECT_NE(json.find("\"date\": null"), std::string::npos) << json;
  EXPECT_NE(ReadFile("report.csv").find("?? ???,08:00:05,2:345/67.8,in,"
                                        "\"A,B\"\"C.TXT\",850,850,F\r\n"),
            std::string::npos);
}

// Bytes at or below the comma that CSV takes as they are, in a name, the
// last bytes of a long name and an address: each field is looked at again
// and written unquoted, as the files list has it.
TEST(ScriptReports, PlainBytesBelowTheCommaStayUnquoted) {
  ScopedTempDir dir;
  WriteFile("log.txt", std::string(kDateLine) +
                           "08:00:00  Address:  2:345/67.8\r\n"
                           "08:00:05  Recv: A!B#$%&+.TXT (850), CPS: 850\r\n"
                           "08:00:06  Recv: ABCDEFGHIJK.T+# (10), CPS: 5\r\n"
                           "08:00:20  (+) Session completed\r\n"
                           "09:00:00  Address:  2:345/68+\r\n"
                           "09:00:05  Sent: X.MO0 (2000), CPS: 1000\r\n"
                           "09:00:10  (!) Session aborted\r\n");
  RunAndCheck({"log.txt"}, "437");
  std::string csv = ReadFile("report.csv");
  for (const char* row : {"2002-03-15,08:00:05,2:345/67.8,in,A!B#$%&+.TXT,"
                          "850,850,",
                          ",in,ABCDEFGHIJK.T+#,10,5,",
                          "2002-03-15,09:00:05,2:345/68+,out,X.MO0,2000,"}) {
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
  }
}

// The same bytes read in two code pages: the files list keeps them, the
// CSV and the JSON give their characters in UTF-8.
TEST(ScriptReports, CodePagesDecodeNamesAndAddresses) {
  const std::string log = std::string(kDateLine) +
                          "08:00:00  Address:  2:345/68\x8E\r\n"
                          "08:00:05  Recv: \x80\x94\xE1.TXT (850), CPS: 850\r\n"
                          "08:00:06  Recv: \x8F\xE0\xA8.TXT (850), CPS: 850\r\n"
                          "08:00:20  (+) Session completed\r\n";
  struct Case {
    const char* codePage;
    const char* address;  // UTF-8
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"437", "2:345/68\xC3\x84", "\xC3\x87\xC3\xB6\xC3\x9F.TXT",
       "\xC3\x85\xCE\xB1\xC2\xBF.TXT"},  // Ä; Çöß; Åα¿
      {"866", "2:345/68\xD0\x9E", "\xD0\x90\xD0\xA4\xD1\x81.TXT",
       "\xD0\x9F\xD1\x80\xD0\xB8.TXT"},  // О; АФс; При
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ScopedTempDir dir;
    WriteFile("log.txt", log);
    RunAndCheck({"log.txt"}, c.codePage);
    std::string csv = ReadFile("report.csv");
    EXPECT_NE(csv.find(std::string("2002-03-15,08:00:05,") + c.address +
                       ",in," + c.first + ",850,850,F\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(std::string(",in,") + c.second + ","),
              std::string::npos)
        << csv;
    EXPECT_NE(ReadFile("report.json").find(std::string("\"address\": \"") +
                                           c.address + "\""),
              std::string::npos);
    // The text reports keep the log's bytes.
    EXPECT_NE(ReadFile("files.txt").find("\x80\x94\xE1.TXT"),
              std::string::npos);
  }
}

// The fenced block after a marker line of docs/json-schema.md.
std::string DocBlock(const std::string& doc, const std::string& marker) {
  size_t at = doc.find("<!-- " + marker + " -->\n");
  if (at == std::string::npos) return "";
  size_t start = doc.find('\n', doc.find("```", at)) + 1;
  return doc.substr(start, doc.find("\n```", start) + 1 - start);
}

std::string Replaced(std::string text, const std::string& from,
                     const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The documented example is what the tool writes today.
TEST(ScriptReports, SchemaDocumentExampleIsWhatTheToolWrites) {
  ScopedTempDir dir;
  std::string doc = ReadFile(SourcePath("docs/json-schema.md"));
  // The date line's 0xC4 bytes stand as U+2500, as a DOS screen shows them.
  std::string log = Replaced(DocBlock(doc, "example log"), "\xE2\x94\x80", "\xC4");
  ASSERT_NE(log, "");
  WriteFile("small.log", Replaced(log, "\n", "\r\n"));
  RunResult run =
      RunInProcess({"small.log", "--json=small.json", "--csv=small.csv"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Replaced(ReadFile("small.json"), "\r\n", "\n"),
            DocBlock(doc, "example json"));
  EXPECT_EQ(Replaced(ReadFile("small.csv"), "\r\n", "\n"),
            DocBlock(doc, "example csv"));
}

TEST(ScriptReports, UnknownCodePageEndsTheRunBeforeAnyFile) {
  ScopedTempDir dir;
  WriteFile("log.txt", kDateLine);
  RunResult run = RunInProcess(
      {"log.txt", "/o:files.txt", "--csv=r.csv", "--codepage=12345"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.console, BannerText() + "Can't convert from code page 12345\n");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"log.txt"});
}

}  // namespace
