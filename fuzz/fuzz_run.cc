// Fuzz target: the whole run over arbitrary log bytes, plain or packed, with
// every report and a fixed address list whose addresses the seed logs use;
// then a run over sessions whose addresses are the words of the input, whose
// records must be exactly the distinct addresses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "fuzz/fuzz_targets.h"
#include "stats/addr_stats.h"
#include "tests/test_util.h"

namespace {

const char kAddressList[] =
    "2:5020/52      hub52.txt    NATRF\r\n"
    "1:234/56       node56.txt   f\r\n"
    "2:5020/1042.7  point7.txt   na\r\n"
    "\r\n"
    "2:5020/52      second.txt   NATRF\r\n";

constexpr size_t kWordMax = 40;      // longer than any kept address text
constexpr size_t kSessionsMax = 2000;

// Ends a word of the input: the scanner's white space, and the bytes that
// end a log line (NUL) or the log (Ctrl-Z).
bool EndsWord(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == '\0' || c == '\x1A';
}

// A log with one completed session for each word of the input (cut to
// kWordMax characters), the word as its address; keys gets the key of each
// whole word.
std::string SessionsOfWords(std::string_view input,
                            std::set<AddressKey>* keys) {
  std::string log;
  size_t sessions = 0;
  for (size_t at = 0; at < input.size() && sessions < kSessionsMax;) {
    if (EndsWord(input[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < input.size() && !EndsWord(input[end])) ++end;
    std::string_view word = input.substr(at, std::min(end - at, kWordMax));
    at = end;
    keys->insert(ParseAddressKey(word));
    log += "12:00:00  Address:  ";
    log += word;
    log += "\r\n12:00:01  (+) Session completed\r\n";
    ++sessions;
  }
  return log;
}

// The number of address rows of a short info: the lines between its first
// two rules.
size_t InfoRowCount(const std::string& info) {
  const std::string rule(75, '-');
  std::istringstream in(info);
  size_t rows = 0;
  int rules = 0;
  for (std::string line; rules < 2 && std::getline(in, line);) {
    if (line == rule + "\r") {
      ++rules;
    } else if (rules == 1) {
      ++rows;
    }
  }
  return rows;
}

// Every whole address has a record of its own, whatever its length, and
// two texts of one address share theirs.
void CheckOneRecordPerAddress(const uint8_t* data, size_t size) {
  std::set<AddressKey> keys;
  std::string log = SessionsOfWords(
      std::string_view(reinterpret_cast<const char*>(data), size), &keys);
  if (log.empty()) return;
  WriteFile("words.log", log);
  RunResult result = RunInProcess({"words.log", "/i:words.txt"});
  FuzzCheck(result.status == kExitOk,
            "the run over the words did not go through");
  FuzzCheck(InfoRowCount(ReadFile("words.txt")) == keys.size(),
            "records are not the distinct whole addresses");
}

}  // namespace

int FuzzRun(const uint8_t* data, size_t size) {
  WriteFile("fuzz.log", std::string(reinterpret_cast<const char*>(data), size));
  WriteFile("addrlist.txt", kAddressList);
  RunResult result =
      RunInProcess({"fuzz.log", "/o:files.txt", "/s:summary.txt",
                    "/i:info.txt", "/p:addrlist.txt", "--json=report.json",
                    "--csv=report.csv", "--daily=daily.txt",
                    "--html=page.html"});
  // Bytes that begin as packed data and then go wrong are a damaged log:
  // named on standard error, the reports still written.
  bool damaged = result.status == kExitFailed &&
                 result.errors.find("Damaged log fuzz.log: ") != std::string::npos;
  FuzzCheck(result.status == kExitOk || damaged, "the run did not go through");
  FuzzCheck(result.console.find("\nAll done!\n") != std::string::npos,
            "no \"All done!\"");
  // At the start of a line: an address from the log, shown as progress,
  // may hold any text but white space.
  FuzzCheck(result.console.find("\nCan't ") == std::string::npos,
            "a file could not be opened");
  // The report streams and every personal file are closed and renamed.
  for (const std::string& name : ListDir(".")) {
    FuzzCheck(name.compare(0, 3, "_ta") != 0, "a temporary file was left");
    FuzzCheck(name.compare(0, 10, "page.html.") != 0 &&
                  name.compare(0, 10, "daily.txt.") != 0,
              "a new page or table was left beside its path");
  }
  // The reports for scripts are complete documents whatever the log holds.
  std::string json = ReadFile("report.json");
  FuzzCheck(json.size() > 2 && json.compare(json.size() - 3, 3, "}\r\n") == 0,
            "the JSON report is not closed");
  FuzzCheck(ReadFile("report.csv").compare(0, 8, "date,tim") == 0,
            "the CSV has no header");
  // Text from the log never becomes markup of the page.
  std::string page = ReadFile("page.html");
  FuzzCheck(page.find("<script") == page.rfind("<script"),
            "the page holds a second script");
  // Only the first entry of an address ever gets a file.
  FuzzCheck(!FileExists("second.txt"), "a later entry of an address got a file");
  CheckOneRecordPerAddress(data, size);
  return 0;
}
