// Writes examples/brindle_de.lng: a mailer language file with German texts
// of the 13 messages the analyser reads, in the mailer's %1/%2/%3 form.
// Usage: korvath_make_example_lng OUTFILE
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/lng_builder.h"

namespace {

// Code page 437: \x81 is u-umlaut. The B texts of the completion messages
// differ from the A texts, so that the German example log can use both.
const std::vector<LngMessage> kGermanMessages = {
    {1085, "Adresse: %1"},
    {1123, "Empfang beendet, mittlere CPS: %1"},
    {1124, "Empfang fertig, CPS im Mittel: %1"},
    {1125, "Senden beendet, mittlere CPS: %1"},
    {1126, "Senden fertig, CPS im Mittel: %1"},
    {1132, "ZSenden-%1: %2 (%3)"},
    {1133, "ZEmpfang-%1: %2 (%3)"},
    {1134, "Empfangen: %1 (%2), CPS: %3"},
    {1135, "Gesendet: %1 (%2), CPS: %3"},
    {1157, "(+) Sitzung beendet"},
    {1158, "(!) Sitzung abgebrochen"},
    {1159, "(%) Verkehr: %1/%2, online %3"},
    {2029, "(!) Sitzung \x81" "ber Tastatur abgebrochen"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvath_make_example_lng OUTFILE\n");
    return 2;
  }
  const std::string bytes = BuildLngFile(kGermanMessages);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "korvath_make_example_lng: can't write %s\n",
                 argv[1]);
    return 1;
  }
  return 0;
}
