// Writes a mailer log of a given size for the benchmark, the same bytes for
// the same seed: mostly modem and handshake chatter, with date lines, sessions
// with transfers of every category, session ends, traffic lines and midnight
// roll-overs. With --lang de the mailer's messages are German, and --lng-out
// writes the language file that holds those texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "tests/lng_builder.h"

namespace {

// Simulates a mailer's day and writes what it would log until the size limit is reached. main
// fills one Generator, which carries the random state, the clock, the output buffer and the
// counters through every function, then alternates PutIdle and PutSession. Their text passes
// through PutChatter or PutMessage to PutTimed, which stamps the time, and on to PutLine, which
// alone counts bytes and decides that the log is full. All choices are drawn from the one Random,
// so adding, dropping or moving a draw changes everything generated after it.
constexpr int kAddressCount = 2000;
constexpr size_t kFlushSize = 1 << 20;   // bytes of text kept before a write
constexpr size_t kMessageMax = 512;      // one formatted message text
// A busy hub writes some 25,000 lines a day, so the clock moves on by a few
// seconds a line and long transfers are cut short.
constexpr int kMaxTransferSeconds = 90;

// splitmix64: small, fast and the same on every platform, unlike the
// distributions of <random>.
struct Random {
  // The whole state of the sequence: setting it to the seed restarts the same run of numbers. The
  // sums and products wrap around, which unsigned arithmetic allows.
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // Both ends can come up: Between(1, 6) is 1 + Below(6), so 1 to 6. high must not be less than
  // low, or Below would get a count of zero or less.
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    // N is deduced from the array itself, so this works on arrays only; lists reached through a
    // pointer, as in Chatter, need their count stored beside them.
    return list[Below(static_cast<int>(N))];
  }
};

// The mailer messages the tool reads, in the mailer's own form with the
// placeholders %1..%3, by message number.
enum Message {
  // The enumerators index kMessageNumbers, kEnglish and kGerman, so a new message goes into the
  // same position in all four. A text left out would be a null pointer there, which PutMessage
  // would read through.
  kMsgAddress,    // 1085
  kMsgRecvDoneA,  // 1123
  kMsgRecvDoneB,  // 1124
  kMsgSendDoneA,  // 1125
  kMsgSendDoneB,  // 1126
  kMsgZSend,      // 1132
  kMsgZRecv,      // 1133
  kMsgRecv,       // 1134
  kMsgSent,       // 1135
  kMsgSessionOk,  // 1157
  kMsgAborted,    // 1158
  kMsgTraffic,    // 1159
  kMsgKbdAbort,   // 2029
  kMessageCount
};
// Needed for the language file only; WriteLanguageFile pairs each number with the text at the same
// index.
constexpr uint16_t kMessageNumbers[kMessageCount] = {
    1085, 1123, 1124, 1125, 1126, 1132, 1133, 1134, 1135, 1157, 1158, 1159,
    2029};

// The A and B completion texts are equal here, yet PutTransfer still draws between them, which
// keeps the draws the same for both languages.
const char* const kEnglish[kMessageCount] = {
    "Address:  %1",
    "Receiving completed, average CPS: %1",
    "Receiving completed, average CPS: %1",
    "Sending completed, average CPS: %1",
    "Sending completed, average CPS: %1",
    "ZSend-%1: %2 (%3)",
    "ZRecv-%1: %2 (%3)",
    "Recv: %1 (%2), CPS: %3",
    "Sent: %1 (%2), CPS: %3",
    "(+) Session completed",
    "(!) Session aborted",
    "(%) Traffic: %1/%2, on-line %3",
    "(!) Session aborted from keyboard",
};

// Code page 437: \x81 is u-umlaut, \x84 a-umlaut, \x94 o-umlaut. The B texts
// of the completion messages differ from the A texts, so that a log uses both.
const char* const kGerman[kMessageCount] = {
    "Adresse:  %1",
    "Empfang beendet, mittlere CPS: %1",
    "Empfang fertig, CPS im Mittel: %1",
    "Senden beendet, mittlere CPS: %1",
    "Senden fertig, CPS im Mittel: %1",
    "ZSende-%1: %2 (%3)",
    "ZEmpf-%1: %2 (%3)",
    "Empfangen: %1 (%2), CPS: %3",
    "Gesendet: %1 (%2), CPS: %3",
    "(+) Sitzung beendet",
    "(!) Sitzung abgebrochen",
    "(%) Verkehr: %1/%2, Verbindung %3",
    "(!) Sitzung \201ber Tastatur abgebrochen",
};

// Lines the tool ignores, in two languages; %A is an address, %N a number.
struct Chatter {
  // The lists are held as pointers, which lose the array size, hence the counts.
  const char* const* idle;
  int idleCount;
  const char* const* session;
  int sessionCount;
  // This text and the next three are snprintf formats filled in by PutSession, so a translation
  // must keep the conversions in the same order and of the same kinds: connect takes a number and
  // then a string, remote takes three strings.
  const char* calling;     // %A, system name, phone
  const char* dialing;
  const char* connect;     // speed, protocol
  const char* remote;      // system, sysop, city
  const char* hangup;
  // PutSession draws one of the four for a failed call, and uses the first by itself for a carrier
  // lost in mid-session, so that entry has to stay first.
  const char* failures[4];
};

const char* const kIdleEnglish[] = {
    "RING",
    "Modem: OK",
    "Init modem: ATZ",
    "Init modem: AT&F&C1&D2S0=0M1L1",
    "Waiting for call or event",
    "Rescan outbound: %N nodes, %N files",
    "Event: POLL %A",
    "Event: MAIL ONLY, until 06:00",
    "Line 1 idle",
    "Modem: NO DIALTONE",
    "Outbound for %A: %N files, %N bytes",
    "Compressing outbound for %A",
    "Nodelist index up to date",
    "Semaphore EXITNOW not set",
    "Hold for %A removed",
};
const char* const kSessionEnglish[] = {
    "Mailer: Brindle/1.20",
    "Mailer: T-Mail/2608",
    "Session password OK",
    "Unprotected session",
    "Remote has %N files, %N bytes",
    "Sending EMSI_DAT",
    "Received EMSI_ACK",
    "ZModem: CRC-32, 8192-byte blocks",
    "Receiving files from %A",
    "Sending mail to %A",
    "Rate: %N CPS",
    "Session traffic so far %N bytes",
    "AKA: %A",
    "Remote address %A is busy",
    "Skipping already received file",
};
// Matches the English list in length and in the order of %A and %N, so one seed makes the same
// draws in both languages; the logs differ in their texts and in where the limit cuts them. The
// octal \201 is the byte \x81: a hex escape takes in every hex digit after it, so \x81 followed by
// an f would be read as one longer number.
const char* const kIdleGerman[] = {
    "RING",
    "Modem: OK",
    "Modem-Init: ATZ",
    "Modem-Init: AT&F&C1&D2S0=0M1L1",
    "Warte auf Anruf oder Ereignis",
    "Ausgang gepr\201ft: %N Knoten, %N Dateien",
    "Ereignis: POLL %A",
    "Ereignis: NUR POST, bis 06:00",
    "Leitung 1 frei",
    "Modem: NO DIALTONE",
    "Ausgang f\x81r %A: %N Dateien, %N Bytes",
    "Packe Ausgang f\x81r %A",
    "Nodelisten-Index aktuell",
    "Semaphore EXITNOW nicht gesetzt",
    "Sperre f\x81r %A aufgehoben",
};
// Kept parallel to the English session list for the same reason. The split literal at \x94 ends
// the hex escape before the letter c, itself a hex digit.
const char* const kSessionGerman[] = {
    "Mailer: Brindle/1.20",
    "Mailer: T-Mail/2608",
    "Passwort OK",
    "Ungesch\x81tzte Sitzung",
    "Gegenstelle hat %N Dateien, %N Bytes",
    "Sende EMSI_DAT",
    "EMSI_ACK empfangen",
    "ZModem: CRC-32, 8192-Byte-Bl\x94" "cke",
    "Empfange Dateien von %A",
    "Sende Post an %A",
    "Rate: %N CPS",
    "Verkehr bis jetzt %N Bytes",
    "AKA: %A",
    "Adresse %A ist besetzt",
    "Datei schon empfangen, \201bersprungen",
};

const Chatter kChatterEnglish = {
    kIdleEnglish, static_cast<int>(std::size(kIdleEnglish)),
    kSessionEnglish, static_cast<int>(std::size(kSessionEnglish)),
    "Calling %s (%s), phone %s", "Dialing ATDT%s", "CONNECT %d/ARQ/%s",
    "Remote: %s, %s, %s", "Hangup",
    {"NO CARRIER", "BUSY", "NO ANSWER", "Handshake failed"},
};
const Chatter kChatterGerman = {
    kIdleGerman, static_cast<int>(std::size(kIdleGerman)),
    kSessionGerman, static_cast<int>(std::size(kSessionGerman)),
    "Rufe %s (%s), Telefon %s", "W\x84hle ATDT%s", "CONNECT %d/ARQ/%s",
    "Gegenstelle: %s, %s, %s", "Aufgelegt",
    {"NO CARRIER", "BUSY", "NO ANSWER", "Handshake fehlgeschlagen"},
};

// Indexed by Generator::month, which counts from 0. Date lines use these names in the German log
// too.
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kProtocols[] = {"V34/LAPM/V42BIS", "V32", "V34", "V32B/LAPM",
                                  "V90/LAPM/V42BIS"};
const int kSpeeds[] = {2400, 9600, 14400, 19200, 28800, 31200, 33600};
const char* const kSystemWords[] = {"Moscow", "Polar", "Red", "Night", "Blue",
                                    "River", "Point", "Iron", "Amber", "Quiet"};
const char* const kSystemKinds[] = {"Hub", "BBS", "Station", "Point", "Node",
                                    "Gate"};
const char* const kFirstNames[] = {"Ivan", "Petr", "Anna", "Olga", "Jan",
                                   "Karl", "Maria", "Sergey", "Lena", "Tom"};
const char* const kLastNames[] = {"Sidorov", "Ivanov", "Novak", "Berg",
                                  "Kuznetsova", "Smith", "Meyer", "Orlov"};
const char* const kCities[] = {"Moscow", "Kiev", "Praha", "Berlin", "Minsk",
                               "Riga", "Omsk", "Tver"};
const char* const kWeekDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
const char* const kOtherFiles[] = {
    "NODELIST.Z15", "NODEDIFF.A22", "readme.txt",    "SUMMER.JPG",
    "ARCHIVE.TAR.GZ", "FIDONEWS.F23", "NODOT",       "files.bbs",
    "brindle_1_20_update.zip",  // longer than a file name text holds
    "X.UT",         "DOOM2.ZIP",    "sysop_photo.gif"};
// Prefixes for the names in batch start lines; the empty one leaves a bare file name.
const char* const kPaths[] = {"C:\\BRINDLE\\IN\\", "C:\\BRINDLE\\OUT\\",
                              "D:\\FILES\\PHOTOS\\", "E:\\FILEBOX\\", ""};

// The longest text MakeAddresses can make, such as 6:9999/999.99, takes 13 characters and the
// closing zero.
struct Address {
  char text[24];
};

struct Generator {
  Random random;
  const char* const* messages;
  const Chatter* chatter;
  // The position is also the rank: PickAddress favours the front of the list.
  std::vector<Address> addresses;
  int64_t limit = 0;       // bytes the log may take
  int64_t written = 0;     // bytes counted so far, CR LF as two
  int64_t lines = 0;
  // Compared with lines under --stats to give the share of lines the tool ignores.
  int64_t matterLines = 0;  // lines made from the messages above
  std::string out;
  PlatFile* file = nullptr;
  // Never cleared once set, so it also ends the loop in main.
  bool full = false;        // the next line would pass the limit
  // Clock.
  int day = 1, month = 0, year = 1999;
  // The log starts at 08:00:00. Advance keeps this below 86400.
  int daySeconds = 8 * 3600;
  // Set from the first address line to the hangup; tells Advance to hold back the date line.
  bool inSession = false;
  bool dateLinePending = false;
  int pace = 1;  // the clock runs this many times faster: more days a byte
  int addressCount = kAddressCount;  // remote addresses the sessions go to
};

void Flush(Generator* g) {
  PlatWrite(g->file, g->out);
  g->out.clear();
}

// Adds one line of text (without its line end) to the log.
void PutLine(Generator* g, const char* text, size_t size) {
  // Once one line didn't fit, shorter ones that still would are dropped too, so the log is cut at
  // one point and has no gaps.
  if (g->full) return;
  // The 2 is for CR LF, though only the line feed is put in the buffer. With a limit of 100 and 90
  // bytes written, a text of 8 still fits exactly, while one of 9 would make 101 and closes the
  // log.
  if (g->written + static_cast<int64_t>(size) + 2 > g->limit) {
    g->full = true;
    return;
  }
  g->out.append(text, size);
  g->out.push_back('\n');
  g->written += static_cast<int64_t>(size) + 2;
  ++g->lines;
  // Writing in blocks of about 1 MiB keeps the number of platform calls low and the memory use the
  // same for a log of any size. What is left below that size is written by main's last Flush.
  if (g->out.size() >= kFlushSize) Flush(g);
}

// Date line: columns 0..9 hold 0xC4, the date starts at column 12.
void PutDateLine(Generator* g) {
  char line[kMessageMax];
  int n = std::snprintf(line, sizeof line,
                        "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                        "  %d %s %d, Brindle 1.20 started",
                        g->day, kMonthNames[g->month], g->year);
  PutLine(g, line, static_cast<size_t>(n));
}

bool LeapYear(int year) {
  // 2000 is a leap year by the 400 rule, and the start years 1998 to 2001 make its February easy
  // to reach.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void NextDay(Generator* g) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month 1 is February. From 28 Feb 2000 the length is 29, so the day moves on to 29 and the
  // month stays.
  int length = kDays[g->month] + (g->month == 1 && LeapYear(g->year) ? 1 : 0);
  if (++g->day > length) {
    g->day = 1;
    // After 31 Dec 1999 the day becomes 1, the month wraps from 12 to 0 and the year becomes 2000.
    if (++g->month == 12) {
      g->month = 0;
      ++g->year;
    }
  }
}

// Moves the clock on. At midnight a new date line is written at once, or,
// inside a session, after the session: the lines in between roll over.
void Advance(Generator* g, int seconds) {
  g->daySeconds += seconds * g->pace;
  if (g->daySeconds < 86400) return;
  // One subtraction is enough because main bounds the pace so that a step stays below a day. From
  // 86390, a step of 20 gives 86410, which becomes 00:00:10 of the next day.
  g->daySeconds -= 86400;
  NextDay(g);
  if (g->inSession) {
    // A flag and not a count: a session that runs over two midnights is still followed by a single
    // date line, with the date reached by then.
    g->dateLinePending = true;
  } else {
    PutDateLine(g);
  }
}

// A timed line: "hh:mm:ss  message".
void PutTimed(Generator* g, const char* message, bool matters) {
  // The stamp and its two spaces take 10 characters, so a full message of kMessageMax - 1 still
  // fits with its closing zero.
  char line[kMessageMax + 16];
  int s = g->daySeconds;
  int n = std::snprintf(line, sizeof line, "%02d:%02d:%02d  %s", s / 3600,
                        s / 60 % 60, s % 60, message);
  if (n < 0) return;
  // snprintf returns the length the text would have had, not what it stored, so a cut line is
  // clamped to what the buffer holds.
  size_t size = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n)
                                                     : sizeof line - 1;
  PutLine(g, line, size);
  // Checked after PutLine, so a line refused at the limit isn't counted.
  if (matters && !g->full) ++g->matterLines;
}

const char* PickAddress(Generator* g) {
  // Squaring skews the choice: a few hubs call often, most nodes rarely.
  uint64_t r = g->random.Next() % 1000000;
  // With 2000 addresses a draw of 500000 gives 250000 after the squaring step and index 500, so
  // half of all picks fall in the first quarter of the list. The largest draw, 999999, gives 1999,
  // so the index stays inside the list.
  size_t index = static_cast<size_t>(r * r / 1000000 *
                                     static_cast<uint64_t>(g->addressCount) /
                                     1000000);
  return g->addresses[index].text;
}

// Expands %A (an address) and %N (a number) of a chatter line.
void PutChatter(Generator* g, const char* pattern) {
  char text[kMessageMax];
  size_t used = 0;
  // The margin of 32 covers the longest single expansion, an address of up to 23 characters or a
  // number of up to 4 digits. That way snprintf never cuts its text, and used, which adds up its
  // return values, stays within the buffer.
  for (const char* p = pattern; *p != '\0' && used + 32 < sizeof text; ++p) {
    if (p[0] == '%' && p[1] == 'A') {
      used += static_cast<size_t>(std::snprintf(text + used, sizeof text - used,
                                                "%s", PickAddress(g)));
      // Steps over the letter; the loop's own step then passes the percent sign.
      ++p;
    } else if (p[0] == '%' && p[1] == 'N') {
      used += static_cast<size_t>(std::snprintf(
          text + used, sizeof text - used, "%d", g->random.Between(1, 9999)));
      ++p;
    } else {
      text[used++] = *p;
    }
  }
  text[used] = '\0';
  PutTimed(g, text, false);
}

// A mailer message with its placeholders filled in.
void PutMessage(Generator* g, Message message, const char* v1 = "",
                const char* v2 = "", const char* v3 = "") {
  const char* values[3] = {v1, v2, v3};
  char text[kMessageMax];
  size_t used = 0;
  for (const char* p = g->messages[message];
       *p != '\0' && used + 1 < sizeof text; ++p) {
    // Only %1 to %3 are placeholders; any other percent sign is copied as it stands, which is how
    // the (%) of the traffic message survives.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '3') {
      const char* value = values[p[1] - '1'];
      size_t size = std::strlen(value);
      // A value that doesn't fit with the closing zero ends the message there; it is never copied
      // in part.
      if (used + size + 1 >= sizeof text) break;
      std::memcpy(text + used, value, size);
      used += size;
      ++p;
    } else {
      text[used++] = *p;
    }
  }
  text[used] = '\0';
  PutTimed(g, text, true);
}

void MakeAddresses(Generator* g) {
  std::set<std::tuple<int, int, int, int>> seen;
  // Runs until there are addressCount different addresses. The ranges below allow millions of
  // combinations, so repeats are rare and the loop ends soon.
  while (g->addresses.size() < static_cast<size_t>(g->addressCount)) {
    // Zone 2 also comes up in the even draw, so about 75 percent of the addresses get it.
    int zone = g->random.Chance(70) ? 2 : g->random.Between(1, 6);
    int net = g->random.Between(20, 9999);
    int node = g->random.Between(0, 999);
    // Point 0 stands for no point and is left out of the text below.
    int point = g->random.Chance(40) ? g->random.Between(1, 99) : 0;
    // insert reports a repeat through second; it is thrown away and a new address drawn, so no two
    // entries are the same.
    if (!seen.insert({zone, net, node, point}).second) continue;
    Address a;
    if (point != 0) {
      std::snprintf(a.text, sizeof a.text, "%d:%d/%d.%d", zone, net, node,
                    point);
    } else {
      std::snprintf(a.text, sizeof a.text, "%d:%d/%d", zone, net, node);
    }
    g->addresses.push_back(a);
  }
}

enum Category { kNetmail, kArcmail, kTic, kRequest, kOther };

// A file name and size of the given category.
void MakeFile(Generator* g, Category category, char* name, size_t size,
              int64_t* bytes) {
  // The low 32 bits of the draw, which fill the eight hex digits of the names below.
  unsigned id = static_cast<unsigned>(g->random.Next());
  switch (category) {
    case kNetmail:
      if (g->random.Chance(60)) {
        std::snprintf(name, size, "%08X.PKT", id);
      } else {
        // The letter completes the extension to OUT, HUT, CUT or DUT.
        std::snprintf(name, size, "%08X.%cUT", id, "OHCD"[g->random.Below(4)]);
      }
      *bytes = g->random.Between(60, 60000);
      break;
    case kArcmail:
      // The extension is a weekday and one more character, as in 0001ABCD.MO0. One name in ten
      // gets lower-case hex digits, while the weekday stays in capitals.
      std::snprintf(name, size, g->random.Chance(90) ? "%08X.%s%c" : "%08x.%s%c",
                    id, g->random.Pick(kWeekDays),
                    "0123456789AZ"[g->random.Below(12)]);
      *bytes = g->random.Between(1000, 2000000);
      break;
    case kTic:
      std::snprintf(name, size, g->random.Chance(80) ? "%08X.TIC" : "%08x.tic",
                    id);
      *bytes = g->random.Between(200, 2000);
      break;
    case kRequest:
      if (g->random.Chance(70)) {
        std::snprintf(name, size, "%08X.REQ", id);
      } else {
        // A request name that isn't made of hex digits.
        std::snprintf(name, size, "files.req");
      }
      *bytes = g->random.Between(20, 200);
      break;
    case kOther:
      // The size drawn for these can be 0, so the log may hold transfers of empty files.
      std::snprintf(name, size, "%s", g->random.Pick(kOtherFiles));
      *bytes = g->random.Between(0, 5000000);
      break;
  }
}

Category PickCategory(Generator* g) {
  // The bounds add up: 35 percent netmail, 35 arcmail, 12 tic, 6 requests and the remaining 12
  // other files.
  int r = g->random.Below(100);
  if (r < 35) return kNetmail;
  if (r < 70) return kArcmail;
  if (r < 82) return kTic;
  if (r < 88) return kRequest;
  return kOther;
}

int PickCps(Generator* g) {
  // A few transfers report a rate of 0; PutTransfer must not divide by it.
  if (g->random.Chance(3)) return 0;
  return g->random.Between(300, 3800);
}

void PutIdle(Generator* g) {
  // At least one line each time, so every round of main's loop brings the log closer to its limit.
  int count = g->random.Between(1, 6);
  for (int i = 0; i < count; ++i) {
    Advance(g, g->random.Between(0, 6));
    PutChatter(g, g->chatter->idle[g->random.Below(g->chatter->idleCount)]);
  }
}

void PutSessionChatter(Generator* g, int count) {
  for (int i = 0; i < count; ++i) {
    Advance(g, g->random.Between(0, 2));
    PutChatter(g,
               g->chatter->session[g->random.Below(g->chatter->sessionCount)]);
  }
}

// One file of a session, plain or batch; adds its bytes to sent or received.
void PutTransfer(Generator* g, bool batch, int number, int64_t* sent,
                 int64_t* received) {
  bool outbound = g->random.Chance(45);
  char name[64];
  int64_t bytes = 0;
  // Comes before the rate and the path are drawn; the size it sets is used for the message, the
  // duration and the session totals.
  MakeFile(g, PickCategory(g), name, sizeof name, &bytes);
  int cps = PickCps(g);
  char size[24], rate[16], index[16];
  std::snprintf(size, sizeof size, "%lld", static_cast<long long>(bytes));
  std::snprintf(rate, sizeof rate, "%d", cps);
  std::snprintf(index, sizeof index, "%d", number);
  // 60000 bytes at 2000 CPS take 30 seconds. 2000000 bytes at 1000 CPS would take 2000 and are cut
  // to 90, so the stamps and the stated rate needn't agree for long transfers.
  int seconds = cps == 0 ? 1 : static_cast<int>(bytes / cps);
  if (seconds > kMaxTransferSeconds) seconds = kMaxTransferSeconds;
  (outbound ? *sent : *received) += bytes;
  // A plain transfer is one line, written when it is over and naming its rate. A batch one is a
  // start line, the time it takes and then a completion line with the rate but no file name, so a
  // reader has to pair the two.
  if (!batch) {
    Advance(g, seconds);
    PutMessage(g, outbound ? kMsgSent : kMsgRecv, name, size, rate);
    return;
  }
  char path[128];
  std::snprintf(path, sizeof path, "%s%s", g->random.Pick(kPaths), name);
  PutMessage(g, outbound ? kMsgZSend : kMsgZRecv, index, path, size);
  // Returns before the clock moves and without a completion line. The bytes were already added
  // above, so the session's traffic line still includes them.
  if (g->random.Chance(3)) return;  // broken off: the next start replaces it
  if (g->random.Chance(20)) PutSessionChatter(g, 1);
  Advance(g, seconds);
  Message done = outbound ? (g->random.Chance(50) ? kMsgSendDoneA : kMsgSendDoneB)
                          : (g->random.Chance(50) ? kMsgRecvDoneA : kMsgRecvDoneB);
  PutMessage(g, done, rate);
  // Has no start line of its own left to belong to, since the one before it has been completed.
  if (g->random.Chance(2)) PutMessage(g, done, rate);  // a stray second one
}

void PutSession(Generator* g) {
  const Chatter& c = *g->chatter;
  // Chosen once, so that the calling line and the last address line name the same system.
  const char* address = PickAddress(g);
  char text[kMessageMax];
  char system[48], sysop[48];
  std::snprintf(system, sizeof system, "%s %s", g->random.Pick(kSystemWords),
                g->random.Pick(kSystemKinds));
  std::snprintf(sysop, sizeof sysop, "%s %s", g->random.Pick(kFirstNames),
                g->random.Pick(kLastNames));
  // Half of the sessions are outgoing, with calling and dialing lines; the others start with a
  // ring.
  if (g->random.Chance(50)) {
    char phone[24];
    std::snprintf(phone, sizeof phone, "7-095-555-%04d", g->random.Below(10000));
    std::snprintf(text, sizeof text, c.calling, address, system, phone);
    PutTimed(g, text, false);
    Advance(g, 1);
    std::snprintf(text, sizeof text, c.dialing, phone);
    PutTimed(g, text, false);
    if (g->random.Chance(30)) {
      Advance(g, g->random.Between(5, 30));
      PutTimed(g, c.failures[g->random.Below(4)], false);
      // A failed call ends before any address line and before inSession is set, so there is
      // nothing to undo.
      return;
    }
  } else {
    PutTimed(g, "RING", false);
  }
  Advance(g, g->random.Between(2, 20));
  const int speed = kSpeeds[g->random.Below(static_cast<int>(std::size(kSpeeds)))];
  std::snprintf(text, sizeof text, c.connect, speed, g->random.Pick(kProtocols));
  PutTimed(g, text, false);
  PutChatter(g, g->random.Chance(80) ? "Handshake: EMSI" : "Handshake: FTS-0001");
  std::snprintf(text, sizeof text, c.remote, system, sysop,
                g->random.Pick(kCities));
  PutTimed(g, text, false);

  // From here a midnight must not put a date line between the session's lines; the dialing above
  // still gets its date line at once.
  g->inSession = true;
  // Further AKAs before the main address: the last address line counts.
  int akas = g->random.Chance(20) ? g->random.Between(1, 2) : 0;
  for (int i = 0; i < akas; ++i) PutMessage(g, kMsgAddress, PickAddress(g));
  PutMessage(g, kMsgAddress, address);
  PutSessionChatter(g, g->random.Between(2, 7));

  bool batch = g->random.Chance(45);
  // The sum of two draws gives 0 to 6 files with 3 the likeliest; one session in 16 transfers
  // nothing.
  int files = g->random.Between(0, 3) + g->random.Between(0, 3);
  int64_t sent = 0, received = 0;
  // Counts from 1 because the number is shown in the batch start lines, as in ZSend-1.
  for (int i = 1; i <= files; ++i) {
    PutTransfer(g, batch, i, &sent, &received);
    if (g->random.Chance(40)) PutSessionChatter(g, g->random.Between(1, 3));
  }
  Advance(g, g->random.Between(0, 3));

  // Out of 100, 0 to 5 lose the carrier, 6 to 83 complete, 84 to 95 abort and 96 to 99 are aborted
  // from the keyboard.
  int end = g->random.Below(100);
  if (end < 6) {
    PutTimed(g, c.failures[0], false);  // carrier lost: no end, no traffic
  } else {
    PutMessage(g, end < 84 ? kMsgSessionOk
                           : end < 96 ? kMsgAborted : kMsgKbdAbort);
    char s[24], r[24], online[24];
    // Drawn by itself and not taken from the clock, so the on-line time needn't match the stamps
    // around it. At most 2400 seconds, written as 0:40:00.
    int seconds = g->random.Between(5, 2400);
    std::snprintf(s, sizeof s, "%lld", static_cast<long long>(sent));
    std::snprintf(r, sizeof r, "%lld", static_cast<long long>(received));
    std::snprintf(online, sizeof online, "%d:%02d:%02d", seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    PutMessage(g, kMsgTraffic, s, r, online);
  }
  Advance(g, 1);
  PutTimed(g, c.hangup, false);
  // Cleared before the held-back date line is written, which therefore comes after the hangup line
  // and dates what follows.
  g->inSession = false;
  if (g->dateLinePending) {
    g->dateLinePending = false;
    PutDateLine(g);
  }
}

// "100M", "1G", "64K" or a plain number of bytes; 1K = 1000.
bool ParseSize(const char* text, int64_t* size) {
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  // Refuses text without a leading number, where strtoll leaves end at the start, and negative
  // sizes.
  if (end == text || value < 0) return false;
  int64_t unit = 1;
  if (*end == 'K' || *end == 'k') unit = 1000;
  if (*end == 'M' || *end == 'm') unit = 1000 * 1000;
  if (*end == 'G' || *end == 'g') unit = 1000 * 1000 * 1000;
  // A unit other than 1 means a suffix letter was read and has to be passed. 64K then ends here as
  // 64000, while 64KB still has its B left and is refused.
  if (unit != 1) ++end;
  if (*end != '\0') return false;
  *size = value * unit;
  return true;
}

bool WriteLanguageFile(const char* path, const char* const* messages) {
  std::vector<LngMessage> entries;
  for (int i = 0; i < kMessageCount; ++i) {
    // Takes the same patterns that PutMessage fills in, placeholders included, so the language
    // file and the log agree.
    entries.push_back({kMessageNumbers[i], messages[i]});
  }
  std::string bytes = BuildLngFile(entries);
  PlatFile* file = PlatCreateText(path);
  if (file == nullptr) return false;
  PlatWriteRaw(file, bytes.data(), bytes.size());
  return PlatClose(file);
}

int Usage() {
  std::fprintf(stderr,
               "usage: gen_log [--seed N] [--lang en|de] [--lng-out FILE] "
               "[--pace N] [--links N] [--stats] SIZE OUTFILE\n"
               "  SIZE: bytes, or with K, M, G (powers of 1000)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Generator g;
  // The defaults: seed 1 and English, so a run without options can be repeated as well.
  g.random.state = 1;
  g.messages = kEnglish;
  g.chatter = &kChatterEnglish;
  const char* lngOut = nullptr;
  bool stats = false;
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      g.random.state = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--lang" && i + 1 < argc) {
      std::string lang = argv[++i];
      if (lang == "de") {
        g.messages = kGerman;
        g.chatter = &kChatterGerman;
      } else if (lang != "en") {
        return Usage();
      }
    } else if (arg == "--lng-out" && i + 1 < argc) {
      lngOut = argv[++i];
    } else if (arg == "--pace" && i + 1 < argc) {
      // A day is 86400 seconds and one step at most kMaxTransferSeconds
      // times the pace: a step never passes more than one midnight.
      g.pace = std::atoi(argv[++i]);
      // The bound works out as 86400 / 90 / 2 = 480, with which the longest step is 43200 seconds,
      // half a day. Text that isn't a number gives 0 and is refused too.
      if (g.pace < 1 || g.pace > 86400 / kMaxTransferSeconds / 2) return Usage();
    } else if (arg == "--links" && i + 1 < argc) {
      g.addressCount = std::atoi(argv[++i]);
      if (g.addressCount < 1 || g.addressCount > kAddressCount) return Usage();
    } else if (arg == "--stats") {
      stats = true;
    } else if (!arg.empty() && arg[0] == '-') {
      // Also reached by a known option that stands last without its value, since the tests above
      // ask for a following argument.
      return Usage();
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 2 || !ParseSize(positional[0], &g.limit)) {
    return Usage();
  }
  // Done after all arguments are read, so --lng-out may come before --lang and still get the
  // chosen language.
  if (lngOut != nullptr && !WriteLanguageFile(lngOut, g.messages)) {
    std::fprintf(stderr, "gen_log: can't write %s\n", lngOut);
    return 1;
  }
  g.file = PlatCreateText(positional[1]);
  if (g.file == nullptr) {
    std::fprintf(stderr, "gen_log: can't create %s\n", positional[1]);
    return 1;
  }
  // Has to come before the first session, as PickAddress indexes the finished list.
  MakeAddresses(&g);
  // The start day depends on the seed, so that logs of different seeds
  // cover different stretches of the calendar.
  g.year = 1998 + static_cast<int>(g.random.Below(4));
  // Moves 0 to 364 days on from 1 January through NextDay, so the month and the year stay
  // consistent.
  for (int days = g.random.Below(365); days > 0; --days) NextDay(&g);
  // A line is added only while the buffer is below kFlushSize and takes at most 528 bytes with its
  // line end, so the buffer never has to grow.
  g.out.reserve(kFlushSize + kMessageMax * 2);
  PutDateLine(&g);
  // The limit is usually reached inside a session; the rest of that round still runs, but PutLine
  // drops its lines.
  while (!g.full) {
    PutIdle(&g);
    PutSession(&g);
  }
  Flush(&g);
  if (!PlatClose(g.file)) {
    std::fprintf(stderr, "gen_log: write error on %s\n", positional[1]);
    return 1;
  }
  // Goes to standard error, apart from the log. The two conditions on lines cover a limit too
  // small for even the first date line, where the division would be by zero.
  if (stats) {
    std::fprintf(stderr,
                 "%lld bytes, %lld lines, %.1f bytes a line, %.1f%% ignored, "
                 "last date %d %s %d\n",
                 static_cast<long long>(g.written),
                 static_cast<long long>(g.lines),
                 g.lines ? static_cast<double>(g.written) / g.lines : 0.0,
                 g.lines ? 100.0 * (g.lines - g.matterLines) / g.lines : 0.0,
                 g.day, kMonthNames[g.month], g.year);
  }
  return 0;
}
