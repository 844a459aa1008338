// End-to-end runs with a mailer language file: the German example log read
// with the German .lng gives the same reports as the English log read with
// the built-in templates; a rejected file leaves the built-in ones in force.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_util.h"

namespace {

struct Reports {
  RunResult run;
  std::string filesList;
  std::string summary;
  std::string info;
};

// Runs the tool over log with /o:, /s: and /i: (plus extra, when given)
// into files named after tag in the current folder.
Reports RunReports(const std::string& log, const std::string& tag,
                   const std::string& extra = "") {
  std::vector<std::string> args = {log, "/o:files_" + tag + ".txt",
                                   "/s:summary_" + tag + ".txt",
                                   "/i:info_" + tag + ".txt"};
  if (!extra.empty()) args.push_back(extra);
  Reports reports;
  reports.run = RunInProcess(args);
  reports.filesList = ReadFile("files_" + tag + ".txt");
  reports.summary = ReadFile("summary_" + tag + ".txt");
  reports.info = ReadFile("info_" + tag + ".txt");
  return reports;
}

// The console of a run with /l: is that of the run without it, with the
// language file's two lines after the banner.
std::string WithLanguageLines(const std::string& console,
                              const std::string& languageLines) {
  const std::string banner = BannerText();
  if (console.compare(0, banner.size(), banner) != 0) return console;
  return banner + languageLines + console.substr(banner.size());
}

TEST(LanguageFile, GermanLogGivesTheReportsOfTheEnglishLog) {
  ScopedTempDir dir;
  const std::string lng = SourcePath("examples/brindle_de.lng");
  Reports english = RunReports(SourcePath("examples/brindle.log"), "en");
  Reports german =
      RunReports(SourcePath("examples/brindle_de.log"), "de", "/l:" + lng);

  // Not two empty reports: the English run found its transfers and
  // addresses.
  EXPECT_NE(english.filesList.find("SUMMER.JPG"), std::string::npos);
  EXPECT_NE(english.filesList.find("LIST.REQ"), std::string::npos);
  EXPECT_NE(english.summary.find("2:5020/1042.7"), std::string::npos);
  EXPECT_NE(english.info.find("1:234/56"), std::string::npos);

  EXPECT_EQ(german.filesList, english.filesList);
  EXPECT_EQ(german.summary, english.summary);
  EXPECT_EQ(german.info, english.info);
  EXPECT_EQ(german.run.status, english.run.status);
  EXPECT_EQ(german.run.console,
            WithLanguageLines(english.run.console,
                              "\nProcessing " + lng + "...\nProcessed.\n"));
}

TEST(LanguageFile, RejectedFileKeepsBuiltInTemplates) {
  ScopedTempDir dir;
  WriteFile("broken.lng", std::string("\x1B(qz) LANGUAGE FILE v0.0.1/a\x01\x00",
                                      30));
  Reports plain = RunReports(SourcePath("examples/brindle.log"), "plain");
  Reports rejected = RunReports(SourcePath("examples/brindle.log"), "rejected",
                                "/l:broken.lng");
  EXPECT_EQ(rejected.filesList, plain.filesList);
  EXPECT_EQ(rejected.summary, plain.summary);
  EXPECT_EQ(rejected.info, plain.info);
  EXPECT_EQ(rejected.run.console,
            WithLanguageLines(plain.run.console,
                              "Can't read language info from broken.lng\n"));
}

}  // namespace
