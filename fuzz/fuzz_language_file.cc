// Fuzz target: arbitrary bytes as the mailer's language file, read and
// converted, then a short log with a line of every kind in two languages
// scanned by the templates that came out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/run.h"
#include "fuzz/fuzz_targets.h"
#include "templates/template_table.h"
#include "tests/test_util.h"

namespace {

// Every message the tool reads, in English and in German, with values at
// the edges of their fields.
const char kLog[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  8 Mar 2002, Brindle 1.20\r\n"
    "21:58:02  Address:  2:5020/52\r\n"
    "21:58:03  Sent: 0000FFFF.PKT (2345), CPS: 1172\r\n"
    "21:58:04  Recv: NODELIST.Z15 (2147483647), CPS: -32768\r\n"
    "21:58:05  ZSend-1: C:\\OUT\\0000FFFF.SU1 (204800)\r\n"
    "21:58:06  Sending completed, average CPS: 1900\r\n"
    "21:58:07  ZRecv-2: C:\\IN\\FILEECHO.TIC (512)\r\n"
    "21:58:08  Receiving completed, average CPS: 400\r\n"
    "21:58:09  (+) Session completed\r\n"
    "21:58:09  (%) Traffic: 2345/170934, on-line 0:01:06\r\n"
    "22:10:50  Adresse:  2:5020/1042.7\r\n"
    "22:10:51  Gesendet: 0000FFFF.PKT (2345), CPS: 1172\r\n"
    "22:10:53  Empfangen: 00AB12CD.MO0 (45678), CPS: 2100\r\n"
    "22:10:54  ZSende-1: C:\\OUT\\0000FFFF.SU1 (204800)\r\n"
    "22:10:55  Senden beendet, mittlere CPS: 1900\r\n"
    "22:10:56  ZEmpf-2: C:\\IN\\FILEECHO.TIC (512)\r\n"
    "22:10:57  Empfang fertig, CPS im Mittel: 400\r\n"
    "22:10:58  (!) Sitzung abgebrochen\r\n"
    "22:10:58  (%) Verkehr: 1/99999999999999999999, Verbindung 12:34:56\r\n"
    "22:11:00  Address:  1:234/56\r\n"
    "22:11:01  (!) Session aborted from keyboard\r\n"
    "22:11:01  (%) Traffic: %1/%2, on-line %3\r\n";

}  // namespace

int FuzzLanguageFile(const uint8_t* data, size_t size) {
  // The built-in table, to compare with after a rejected file.
  ResetTemplateTable();
  char builtIn[kTemplateSlotCount][kTemplateTextMax];
  for (int slot = 0; slot < kTemplateSlotCount; ++slot)
    std::memcpy(builtIn[slot], TemplateTable[slot].text, kTemplateTextMax);

  WriteFile("fuzz.lng", std::string(reinterpret_cast<const char*>(data), size));
  WriteFile("fuzz.log", kLog);
  RunResult result = RunInProcess(
      {"fuzz.log", "/l:fuzz.lng", "/o:files.txt", "/s:summary.txt",
       "/i:info.txt"});
  FuzzCheck(result.console.find("\nAll done!\n") != std::string::npos,
            "no \"All done!\"");

  bool rejected = result.console.find(
                      "Can't read language info from fuzz.lng\n") !=
                  std::string::npos;
  bool processed =
      result.console.find("\nProcessing fuzz.lng...\nProcessed.\n") !=
      std::string::npos;
  FuzzCheck(rejected != processed, "neither rejected nor processed, or both");
  // A rejected file is a file that was not read: status 1.
  FuzzCheck(result.status == (rejected ? kExitFailed : kExitOk),
            "the status does not say whether the file was read");
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    const LogTemplate& tpl = TemplateTable[slot];
    FuzzCheck(tpl.textPtr == tpl.text, "a slot points elsewhere");
    FuzzCheck(std::memchr(tpl.text, '\0', kTemplateTextMax) != nullptr,
              "a slot text is not terminated");
    if (rejected) {
      FuzzCheck(std::strcmp(tpl.text, builtIn[slot]) == 0,
                "a rejected file changed the table");
    }
  }
  return 0;
}
