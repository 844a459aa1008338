// The JSON report, written as the address list is walked: the document is
// handed to the stream piece by piece, so that its size in memory doesn't
// grow with the number of addresses.
#include "reports/json_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "reports/format.h"
#include "reports/utf8_text.h"
#include "settings/run_settings.h"
#include "stats/day_stats.h"
#include "stats/traffic.h"
#include "templates/template_table.h"

namespace {

// Hand the text over once it holds this much.
constexpr size_t kFlushAt = 64 * 1024;

// The names of the categories, in the order N A T R F.
constexpr const char* kCategoryNames[kCategoryCount] = {
    "netmail", "arcmail", "tic", "request", "other"};

// The JSON names of the message kinds, by Tpl slot.
constexpr const char* kMessageNames[kMessageKindCount] = {
    "session_completed", "session_aborted", "session_keyboard_abort",
    "sent",              "received",        "batch_send",
    "batch_receive",     "receive_done_a",  "send_done_a",
    "receive_done_b",    "send_done_b",     "address",
    "traffic"};

// A writer of indented JSON: members and elements are separated by the
// writer, so that each value is one call. A value is put together with its
// separator and key in a buffer of its own and appended in one piece: a
// document has some 110 of them for each address, and the appends of
// their pieces one by one cost more than the numbers.
struct JsonWriter {
  // The longest key a value is put together with; a longer one (none of
  // this file's) is appended on its own.
  static constexpr size_t kKeyMax = 40;
  static constexpr int kIndentMax = 16;  // the deepest level indented whole

  PlatFile* stream = nullptr;  // null: the text is kept whole, for a caller
  std::string text;
  int depth = 0;
  bool first = true;  // no member yet in the innermost container
  int inlineDepth = 0;  // containers written on one line: the innermost

  // Room for the separator, an indentation, a key and a number.
  struct Piece {
    char bytes[2 + 2 * kIndentMax + kKeyMax + 4 + 40];
    char* end = bytes;
  };

  void Flush() {
    PlatWrite(stream, text);
    text.clear();
  }
  void Append(const Piece& piece) {
    text.append(piece.bytes, static_cast<size_t>(piece.end - piece.bytes));
  }
  // The separator and the key of the next value into piece; an empty key
  // for an element of an array.
  void Key(Piece* piece, std::string_view key) {
    char*& at = piece->end;
    if (!first) *at++ = ',';
    if (inlineDepth > 0) {
      if (!first) *at++ = ' ';
    } else {
      *at++ = '\n';
      int levels = depth < kIndentMax ? depth : kIndentMax;
      std::memset(at, ' ', 2 * static_cast<size_t>(levels));
      at += 2 * levels;
      if (levels < depth) {  // deeper than this file goes
        Append(*piece);
        text.append(2 * static_cast<size_t>(depth - levels), ' ');
        at = piece->bytes;
      }
    }
    first = false;
    if (key.empty()) return;
    if (key.size() > kKeyMax) {
      Append(*piece);
      at = piece->bytes;
      text.push_back('"');
      text.append(key);
      text.append("\": ");
      return;
    }
    *at++ = '"';
    std::memcpy(at, key.data(), key.size());
    at += key.size();
    std::memcpy(at, "\": ", 3);
    at += 3;
  }
  void Key(std::string_view key) {
    Piece piece;
    Key(&piece, key);
    Append(piece);
  }
  void Open(std::string_view key, char bracket) {
    Key(key);
    text.push_back(bracket);
    ++depth;
    first = true;
  }
  // The same for a container written on one line, as "{"files": 1, ...}".
  void OpenInline(std::string_view key, char bracket) {
    Open(key, bracket);
    ++inlineDepth;
  }
  void Close(char bracket) {
    --depth;
    if (inlineDepth > 0) {
      --inlineDepth;
    } else if (!first) {
      Piece piece;
      first = true;  // a new line without a comma
      Key(&piece, "");
      Append(piece);
    }
    text.push_back(bracket);
    first = false;
    if (stream != nullptr && text.size() >= kFlushAt) Flush();
  }
  // Integers in decimal digits, "-" before a negative one: to_chars gives
  // the text of "%lld" at a tenth of snprintf's cost.
  template <typename Integer>
  void Integral(std::string_view key, Integer value) {
    Piece piece;
    Key(&piece, key);
    piece.end = std::to_chars(piece.end, std::end(piece.bytes), value).ptr;
    Append(piece);
  }
  void Int(std::string_view key, int64_t value) { Integral(key, value); }
  void Unsigned(std::string_view key, uint64_t value) { Integral(key, value); }
  // The shortest text that reads back as the same double; an integral
  // value keeps no decimals.
  void Double(std::string_view key, double value) {
    Piece piece;
    Key(&piece, key);
    // JSON has no text for them; no sum of logged values gives one.
    if (!std::isfinite(value)) {
      std::memcpy(piece.end, "null", 4);
      piece.end += 4;
    } else if (value == 0.0 && !std::signbit(value)) {
      *piece.end++ = '0';  // a cell without transfers: a third of them
    } else {
      piece.end = std::to_chars(piece.end, std::end(piece.bytes), value).ptr;
    }
    Append(piece);
  }
  void String(std::string_view key, std::string_view bytes) {
    Key(key);
    AppendJsonString(&text, bytes);
  }
  void Null(std::string_view key) {
    Piece piece;
    Key(&piece, key);
    std::memcpy(piece.end, "null", 4);
    piece.end += 4;
    Append(piece);
  }
};

void WritePeriodEnd(JsonWriter* json, std::string_view key,
                    const PeriodEndModel& end) {
  json->OpenInline(key, '{');
  json->String("text", end.date);
  json->String("time", end.time);
  const CalendarDate& calendar = end.calendar;
  if (calendar.known) {
    char date[kIsoDateMax];
    FormatIsoDate(calendar.year, calendar.month, calendar.day, date);
    json->String("date", date);
    json->Int("year", calendar.year);
    json->Int("month", calendar.month);
    json->Int("day", calendar.day);
  } else {
    json->Null("date");
    json->Null("year");
    json->Null("month");
    json->Null("day");
  }
  json->Close('}');
}

// files, bytes, seconds and their rate.
void WriteCell(JsonWriter* json, std::string_view key, int64_t files,
               int64_t bytes, double seconds) {
  json->OpenInline(key, '{');
  json->Int("files", files);
  json->Int("bytes", bytes);
  json->Double("seconds", seconds);
  json->Double("cps", TransferRate(bytes, seconds));
  json->Close('}');
}

void WriteCellOf(JsonWriter* json, std::string_view key,
                 const TrafficCell& cell) {
  WriteCell(json, key, cell.files, cell.bytes, cell.seconds);
}

// Sessions, on-line time, the rates and the traffic by category and
// direction of one record; base is the percentage base of its on-line time.
void WriteTraffic(JsonWriter* json, const AddrStats& record, int64_t base) {
  json->Int("sessions", record.sessions);
  json->Int("failed_sessions", record.abortedSessions);
  json->Int("online_seconds", record.onlineSeconds);
  json->Double("online_percentage",
               OnlinePercentage(record.onlineSeconds, base));
  int64_t inFiles = 0, outFiles = 0, inBytes = 0, outBytes = 0;
  double inSeconds = 0.0, outSeconds = 0.0;
  json->Open("categories", '{');
  for (int c = 0; c < kCategoryCount; ++c) {
    // Cells are stored N in, N out, A in, A out, ...
    const TrafficCell& in = record.traffic[2 * c];
    const TrafficCell& out = record.traffic[2 * c + 1];
    json->Open(std::string_view(&kAllCategories[c], 1), '{');
    json->String("name", kCategoryNames[c]);
    WriteCellOf(json, "inbound", in);
    WriteCellOf(json, "outbound", out);
    WriteCell(json, "total", int64_t{in.files} + out.files,
              AddBytes(in.bytes, out.bytes), in.seconds + out.seconds);
    json->Close('}');
    inFiles += in.files;
    outFiles += out.files;
    inBytes = AddBytes(inBytes, in.bytes);
    outBytes = AddBytes(outBytes, out.bytes);
    inSeconds += in.seconds;
    outSeconds += out.seconds;
  }
  json->Close('}');
  WriteCell(json, "inbound", inFiles, inBytes, inSeconds);
  WriteCell(json, "outbound", outFiles, outBytes, outSeconds);
  int64_t bytes = AddBytes(inBytes, outBytes);
  WriteCell(json, "total", inFiles + outFiles, bytes, inSeconds + outSeconds);
  json->Double("effective_cps", EffectiveRate(bytes, record.onlineSeconds));
}

void WritePass(JsonWriter* json, const PassCountsRecord& pass) {
  json->Open("pass", '{');
  json->Unsigned("lines", pass.lines);
  json->Unsigned("timed_lines", pass.timedLines);
  json->Unsigned("date_lines", pass.dateLines);
  json->Open("recognised", '{');
  for (int kind = 0; kind < kMessageKindCount; ++kind) {
    json->Unsigned(kMessageNames[kind], pass.recognised[kind]);
  }
  json->Close('}');
  json->Unsigned("sessions", pass.sessions);
  json->Unsigned("transfers", pass.transfers);
  json->Unsigned("transfers_unlisted", pass.unlisted);
  json->Close('}');
}

// The bytes per category of one direction, on one line:
// {"N": 850, "A": 0, "T": 0, "R": 0, "F": 12595}.
void WriteCategoryBytes(JsonWriter* json, std::string_view key,
                        const int64_t (&bytes)[kTrafficCellCount],
                        int direction) {
  json->OpenInline(key, '{');
  for (int c = 0; c < kCategoryCount; ++c) {
    const char letter[2] = {kAllCategories[c], '\0'};
    json->Int(letter, bytes[2 * c + direction]);
  }
  json->Close('}');
}

// "days": one line per day that saw a session start, in date order; the
// sessions before the log gave a date have the date null.
void WriteDays(JsonWriter* json) {
  json->Open("days", '[');
  for (const auto& [key, day] : DayStats.days) {
    json->OpenInline("", '{');
    if (day.day == kUndatedDay) {
      json->Null("date");
    } else {
      CivilDate date = CivilOfDay(day.day);
      char text[32];
      std::snprintf(text, sizeof text, "%04lld-%02d-%02d",
                    static_cast<long long>(date.year), date.month, date.day);
      json->String("date", text);
    }
    json->Int("sessions", day.sessions);
    json->Int("failed_sessions", day.abortedSessions);
    WriteCategoryBytes(json, "bytes_in", day.bytes, 0);
    WriteCategoryBytes(json, "bytes_out", day.bytes, 1);
    json->Close('}');
  }
  json->Close(']');
}

// "hours": the 24 hours of the day, one line each.
void WriteHours(JsonWriter* json) {
  json->Open("hours", '[');
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    const HourFigures& figures = DayStats.hours[hour];
    json->OpenInline("", '{');
    json->Int("hour", hour);
    json->Int("sessions", figures.sessions);
    json->Int("failed_sessions", figures.abortedSessions);
    json->Int("bytes_in", figures.inBytes);
    json->Int("bytes_out", figures.outBytes);
    json->Close('}');
  }
  json->Close(']');
}

void WriteAddress(JsonWriter* json, const AddrStats& record, int64_t base) {
  json->Open("", '{');
  json->String("address", record.address);
  json->Int("zone", record.key.zone);
  json->Int("net", record.key.net);
  json->Int("node", record.key.node);
  json->Int("point", record.key.point);
  WriteTraffic(json, record, base);
  json->Close('}');
}

// "addresses", in the summary's order. An address's object costs some
// 36,000 instructions, most of them the shortest texts of its doubles: in a
// document of many addresses they are formatted by up to kAddressThreads
// threads, a run of kChunkAddresses each into a text of its own, and the
// texts appended in order. Every object but the array's first starts with
// the same separator at the same depth, so each text is the bytes that one
// writer would have written there. The addresses are taken a round of
// chunks at a time, so that the document in memory stays bounded.
// The chunks' texts are made once, on this thread, with room for a chunk
// (an object is under kAddressBytes), and kept from round to round: a
// thread that allocates gets an allocator arena of its own, and seven
// arenas of 64 addresses' growing texts took some 2.5 MB of a run that
// otherwise stays under 8 MB. Chunks of 16 keep the texts at 64 KB.
constexpr size_t kChunkAddresses = 16;
constexpr size_t kAddressBytes = 4096;
constexpr unsigned kAddressThreads = 8;

void WriteAddresses(JsonWriter* json, const RunModel& model) {
  json->Open("addresses", '[');
  unsigned processors = PlatUsableProcessors();
  const size_t threads = processors < kAddressThreads ? processors
                                                      : kAddressThreads;
  // The code page's table is made before any thread reads it.
  if (threads > 1) CodePageKeepsAscii();
  std::vector<const AddrStats*> round;
  std::vector<JsonWriter> writers;
  const AddrStats* record = model.firstAddress;
  while (record != nullptr) {
    round.clear();
    for (; record != nullptr && round.size() < threads * kChunkAddresses;
         record = record->next) {
      round.push_back(record);
    }
    size_t chunks = (round.size() + kChunkAddresses - 1) / kChunkAddresses;
    auto format = [&](JsonWriter* writer, size_t chunk) {
      size_t end = std::min(round.size(), (chunk + 1) * kChunkAddresses);
      for (size_t i = chunk * kChunkAddresses; i < end; ++i) {
        WriteAddress(writer, *round[i], model.onlineSeconds);
      }
    };
    if (chunks < 2) {
      format(json, 0);
      continue;
    }
    // Chunk 0 into the document itself, the others beside it; a chunk
    // whose thread can't be had is formatted here after chunk 0.
    if (writers.size() < chunks) {
      writers.resize(chunks);
      for (size_t chunk = 1; chunk < chunks; ++chunk) {
        writers[chunk].text.reserve(kChunkAddresses * kAddressBytes);
      }
    }
    std::vector<std::thread> started(chunks);
    for (size_t chunk = 1; chunk < chunks; ++chunk) {
      JsonWriter& writer = writers[chunk];
      writer.text.clear();
      writer.depth = json->depth;
      writer.first = false;
      PlatStartThread(&started[chunk],
                      [&format, &writer, chunk] { format(&writer, chunk); });
    }
    format(json, 0);
    for (size_t chunk = 1; chunk < chunks; ++chunk) {
      if (started[chunk].joinable()) {
        started[chunk].join();
      } else {
        format(&writers[chunk], chunk);
      }
      json->text.append(writers[chunk].text);
      if (json->text.size() >= kFlushAt) json->Flush();
    }
  }
  json->Close(']');
}

}  // namespace

void WriteJsonReport(const RunModel& model, PlatFile* stream) {
  JsonWriter json;
  json.stream = stream;
  json.text.push_back('{');
  ++json.depth;
  json.Int("schema", kJsonSchema);
  json.OpenInline("tool", '{');
  json.String("name", "korvath");
  json.String("title", ProgramTitle);
  json.String("version", ProgramVersion);
  json.Close('}');
  json.Int("code_page", model.codePage);
  json.String("file_type_filter", model.fileTypeFilter);
  json.Open("period", '{');
  WritePeriodEnd(&json, "start", model.start);
  WritePeriodEnd(&json, "end", model.end);
  json.Int("work_seconds", model.workSeconds);
  json.Close('}');
  WritePass(&json, model.pass);
  json.Open("files_list", '{');
  WriteCellOf(&json, "inbound", model.filesListTotals.inbound);
  WriteCellOf(&json, "outbound", model.filesListTotals.outbound);
  json.Close('}');
  // The overall block: the run's on-line time against the work time.
  json.Open("totals", '{');
  WriteTraffic(&json, model.totals, model.workSeconds);
  json.Close('}');
  WriteAddresses(&json, model);
  WriteDays(&json);
  WriteHours(&json);
  json.Close('}');
  json.text.push_back('\n');
  json.Flush();
}
