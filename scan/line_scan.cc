// Scans of recognised lines with their templates.
#include "scan/line_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "base/text.h"
#include "platform/cpu.h"
#include "platform/text_search.h"
#include "scan/file_category.h"
#include "scan/log_time.h"
#include "templates/scan_program.h"
#include "templates/template_scan.h"

namespace {

// The place of the last backslash of text, or npos. Sixteen bytes a step
// from its end, then the bytes before the last step one by one.
size_t LastBackslash(std::string_view text) {
  size_t to = text.size();
  for (; to >= 16; to -= 16) {
    const uint32_t marks = PlatBytesEqual16(text.data() + to - 16, '\\');
    if (marks != 0) {
      return to - 16 + static_cast<size_t>(31 - std::countl_zero(marks));
    }
  }
  while (to > 0) {
    if (text[--to] == '\\') return to;
  }
  return std::string_view::npos;
}

// Copies the last component of a DOS path as its buffer of kPathMax bytes
// would hold it, cut there and at a NUL: without a leading drive letter
// and colon, and after the last backslash (a forward slash separates
// nothing). Cut to the capacity of nameOut and terminated. The bytes up to
// readEnd, past the path, may be read.
void CopyFileName(std::string_view path, const char* readEnd, char* nameOut,
                  size_t capacity) {
  path = path.substr(0, kPathMax - 1);
  const bool driveLetter = path.size() >= 2 &&
                           ((path[0] >= 'A' && path[0] <= 'Z') ||
                            (path[0] >= 'a' && path[0] <= 'z')) &&
                           path[1] == ':';
  // The usual path of up to 64 bytes is looked at sixteen bytes at a time
  // for its NULs and backslashes at once (neither is in the drive letter
  // and colon): the last sixteen overlap those before, or for a shorter
  // path are those from its start where the line holds them.
  bool cut = false;
  const size_t size = path.size();
  if (size <= 64 && (size >= 16 || readEnd - path.data() >= 16)) {
    uint64_t nuls = 0;
    uint64_t backslashes = 0;
    for (size_t at = 0; at < size; at += 16) {
      const size_t from = at + 16 <= size || size < 16 ? at : size - 16;
      nuls |= uint64_t{PlatBytesEqual16(path.data() + from, '\0')} << from;
      backslashes |= uint64_t{PlatBytesEqual16(path.data() + from, '\\')}
                     << from;
    }
    const uint64_t inPath = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
    nuls &= inPath;
    backslashes &= inPath;
    if (nuls == 0) {
      size_t start = driveLetter ? 2 : 0;
      if (backslashes != 0) {
        start = static_cast<size_t>(64 - std::countl_zero(backslashes));
      }
      path.remove_prefix(start);
      cut = true;
    }
  }
  if (!cut) {
    // A NUL cuts the path after the drive letter's colon, if at all.
    path = path.substr(0, PlatFindNul(path.data(), 0, path.size()));
    if (driveLetter) path.remove_prefix(2);
    const size_t backslash = LastBackslash(path);
    if (backslash != std::string_view::npos) path.remove_prefix(backslash + 1);
  }
  const size_t kept = path.size() < capacity - 1 ? path.size() : capacity - 1;
  scan_program_run::CopyTerminated(nameOut, path.data(), kept, capacity,
                                   readEnd);
}

// The kinds of a scan's fields, as a type: the compiled program is run for
// them without asking each field its kind.
template <ScanKind... Kinds>
struct FieldKinds {
  static constexpr size_t kCount = sizeof...(Kinds);
};

// The scan of a line of a shape: the fields it reads, given to
// scan(fields, FieldKinds<their kinds>{}), which gives the count stored,
// and what is made of them (the bytes of the line, which ends at lineEnd,
// may be read). The same code serves the scan that reads the template's
// text and those that run its compiled program. Inlined into each scan,
// so that the run of the program is code of the scan itself.
template <LineShape kShape, typename Scan>
[[gnu::always_inline]] inline void ScanShapeAs(ScannedLine* out,
                                               const char* lineEnd,
                                               Scan&& scan) {
  ScannedLine& line = *out;
  if constexpr (kShape == LineShape::kAddress) {
    // The text is kept cut to 19 characters; what tells the address apart
    // is worked out from the whole word.
    std::string_view address;
    line.addressText = AddressText{};
    const ScanField fields[] = {ScanView(&address)};
    line.count =
        static_cast<int8_t>(scan(fields, FieldKinds<ScanKind::kView>{}));
    if (line.count == 1) {
      CopyCut(line.text, kAddressMax, address);
      line.addressText = AddressTextOf(address);
    }
  } else if constexpr (kShape == LineShape::kTraffic) {
    int64_t sent = 0;  // the two byte counts, not used
    int64_t received = 0;
    line.onlineSeconds = 0;
    const ScanField fields[] = {ScanLong(&sent), ScanLong(&received),
                                ScanText(line.text, kOnlineTextMax)};
    line.count = static_cast<int8_t>(
        scan(fields, FieldKinds<ScanKind::kLong, ScanKind::kLong,
                                ScanKind::kText>{}));
    if (line.count == 3) line.onlineSeconds = ClockSecondsOfBuffer(line.text);
  } else if constexpr (kShape == LineShape::kPlainTransfer) {
    // A name the scan doesn't reach is empty, and has a category too. The
    // upper-cased name is written whole below.
    line.file.size = 0;
    const ScanField fields[] = {ScanText(line.text, kFileNameMax),
                                ScanLong(&line.file.size),
                                ScanInt(&line.cps)};
    line.count = static_cast<int8_t>(
        scan(fields, FieldKinds<ScanKind::kText, ScanKind::kLong,
                                ScanKind::kInt>{}));
    line.category = CategoryOfFileInto(line.text, line.file.upperName);
    std::memcpy(line.text, line.file.upperName, kFileNameMax);
  } else if constexpr (kShape == LineShape::kBatchStart) {
    // The path is read where it is and cut as a buffer of kPathMax bytes
    // would cut it, without a copy of it.
    int32_t number = 0;     // the number after the dash, not used
    std::string_view path;  // set by the scan when count reaches 2
    line.file = ScannedFile{};
    const ScanField fields[] = {ScanInt(&number), ScanView(&path),
                                ScanLong(&line.file.size)};
    line.count = static_cast<int8_t>(
        scan(fields, FieldKinds<ScanKind::kInt, ScanKind::kView,
                                ScanKind::kLong>{}));
    if (line.count >= 2) {
      CopyFileName(path, lineEnd, line.text, kFileNameMax);
      line.category = CategoryOfFileInto(line.text, line.file.upperName);
    }
  } else if constexpr (kShape == LineShape::kBatchDone) {
    const ScanField fields[] = {ScanInt(&line.cps)};
    line.count =
        static_cast<int8_t>(scan(fields, FieldKinds<ScanKind::kInt>{}));
  }
}

// ScanShapeAs for a shape known when the scan runs.
template <typename Scan>
void ScanShapeInto(LineShape shape, ScannedLine* out, const char* lineEnd,
                   Scan&& scan) {
  switch (shape) {
    case LineShape::kAddress:
      return ScanShapeAs<LineShape::kAddress>(out, lineEnd, scan);
    case LineShape::kTraffic:
      return ScanShapeAs<LineShape::kTraffic>(out, lineEnd, scan);
    case LineShape::kPlainTransfer:
      return ScanShapeAs<LineShape::kPlainTransfer>(out, lineEnd, scan);
    case LineShape::kBatchStart:
      return ScanShapeAs<LineShape::kBatchStart>(out, lineEnd, scan);
    case LineShape::kBatchDone:
      return ScanShapeAs<LineShape::kBatchDone>(out, lineEnd, scan);
    case LineShape::kNone:
      return;
  }
}

// The scan of a line of a shape with a program compiled when the log pass
// starts, from input[from] on (the part before from is the template's
// literal start, already compared).
using SlotScan = void (*)(std::string_view text, size_t from,
                          const ScanProgram& program, ScannedLine* line);

template <LineShape kShape>
void ScanWithProgram(std::string_view text, size_t from,
                     const ScanProgram& program, ScannedLine* line) {
  ScanShapeAs<kShape>(line, text.data() + text.size(), [&]<ScanKind... Kinds>(
                                const ScanField* fields,
                                FieldKinds<Kinds...> /*kinds*/) {
    return RunScanProgramAs<Kinds...>(program, text, fields, from);
  });
}

// The same with a program compiled with the build, which is the program
// compiled when the pass starts, literal for literal.
template <LineShape kShape, const auto& kFixed>
void ScanWithFixedProgram(std::string_view text, size_t from,
                          const ScanProgram& /*program*/, ScannedLine* line) {
  ScanShapeAs<kShape>(line, text.data() + text.size(), [&]<ScanKind... Kinds>(
                                const ScanField* fields,
                                FieldKinds<Kinds...> /*kinds*/) {
    return RunFixedScanProgram<kFixed, Kinds...>(text, fields, from);
  });
}

// The built-in templates' text after their literal starts (that of the
// other language files the log pass has met is the same for the transfer,
// batch and address lines), compiled with the build for fields of the
// kinds and capacities of their shapes' scans above. A slot whose program
// is one of these, literal for literal, is scanned with it; any other with
// its program.
using FixedProgram = FixedScanProgram<8, 3>;
constexpr FixedProgram FixedOf(const char* format,
                               std::initializer_list<ScanField> fields) {
  return CompileFixedScanProgram<8, 3>(format, fields.begin(), fields.size());
}
constexpr FixedProgram kTransferRest =
    FixedOf(" %s (%ld), CPS: %d", {{ScanKind::kText, nullptr, kFileNameMax},
                                   {ScanKind::kLong, nullptr, 0},
                                   {ScanKind::kInt, nullptr, 0}});
constexpr FixedProgram kBatchStartRest =
    FixedOf("%d: %s (%ld)", {{ScanKind::kInt, nullptr, 0},
                             {ScanKind::kView, nullptr, 0},
                             {ScanKind::kLong, nullptr, 0}});
constexpr FixedProgram kBatchDoneRest =
    FixedOf(" %d", {{ScanKind::kInt, nullptr, 0}});
constexpr FixedProgram kAddressRest =
    FixedOf("  %s", {{ScanKind::kView, nullptr, 0}});
constexpr FixedProgram kTrafficRest =
    FixedOf("%%) Traffic: %ld/%ld, on-line %s",
            {{ScanKind::kLong, nullptr, 0},
             {ScanKind::kLong, nullptr, 0},
             {ScanKind::kText, nullptr, kOnlineTextMax}});

template <LineShape kShape, const auto& kFixed>
SlotScan ScanOf(const ScanProgram& program) {
  return kFixed.Equals(program) ? ScanWithFixedProgram<kShape, kFixed>
                                : ScanWithProgram<kShape>;
}

// The scan of a slot's shape with program: with a fixed program where it
// is one.
SlotScan ScanOfShape(LineShape shape, const ScanProgram& program) {
  switch (shape) {
    case LineShape::kAddress:
      return ScanOf<LineShape::kAddress, kAddressRest>(program);
    case LineShape::kTraffic:
      return ScanOf<LineShape::kTraffic, kTrafficRest>(program);
    case LineShape::kPlainTransfer:
      return ScanOf<LineShape::kPlainTransfer, kTransferRest>(program);
    case LineShape::kBatchStart:
      return ScanOf<LineShape::kBatchStart, kBatchStartRest>(program);
    case LineShape::kBatchDone:
      return ScanOf<LineShape::kBatchDone, kBatchDoneRest>(program);
    case LineShape::kNone:
      break;
  }
  return ScanWithProgram<LineShape::kNone>;
}

// The full templates compiled for the fields of their shapes: the whole
// text, and the text after its literal start for the lines that begin
// with it. Made by PrepareLineScan; before it the text is read each time.
struct SlotPrograms {
  ScanProgram whole;
  ScanProgram rest;
};
SlotPrograms Programs[kFullTemplateCount];

// What the scan of a line of a slot reads, in one cache line: the literal
// start of one to eight bytes as a load of them gives them and the mask of
// its bytes in that load (0 for a start of none or more bytes, compared
// byte for byte), so that a text of eight bytes or more is compared with it
// in one load; its length; and the scans of the rest and of the whole text
// with their programs. scanRest is null until PrepareLineScan.
struct alignas(64) SlotScanEntry {
  uint64_t startBytes = 0;
  uint64_t startMask = 0;
  size_t known = 0;
  SlotScan scanRest = nullptr;
  const ScanProgram* rest = nullptr;
  SlotScan scanWhole = nullptr;
  const ScanProgram* whole = nullptr;
};
SlotScanEntry SlotScans[kFullTemplateCount];

}  // namespace

LineShape ShapeOfSlot(TemplateSlot slot) {
  switch (slot) {
    case TplAddress: return LineShape::kAddress;
    case TplTraffic: return LineShape::kTraffic;
    case TplSent:
    case TplRecv: return LineShape::kPlainTransfer;
    case TplZSend:
    case TplZRecv: return LineShape::kBatchStart;
    case TplRecvDoneA:
    case TplSendDoneA:
    case TplRecvDoneB:
    case TplSendDoneB: return LineShape::kBatchDone;
    default: return LineShape::kNone;
  }
}

ScannedLine ScanLineAs(std::string_view text, const char* format,
                       LineShape shape) {
  ScannedLine line;
  ScanLineInto(text, format, shape, &line);
  return line;
}

void ScanLineInto(std::string_view text, const char* format, LineShape shape,
                  ScannedLine* line) {
  ScanShapeInto(shape, line, text.data() + text.size(),
                [&](const ScanField* fields, auto kinds) {
    return ScanTemplate(text, format, fields, decltype(kinds)::kCount);
  });
}

void PrepareLineScan() {
  // Each program is compiled for the fields its shape's scan gives: the
  // scan is run once with a compile in place of the reading.
  for (int slot = 0; slot < kFullTemplateCount; ++slot) {
    const char* format = TemplateText(static_cast<TemplateSlot>(slot));
    const size_t known = ScanLiteralStart(format);
    const LineShape shape = ShapeOfSlot(static_cast<TemplateSlot>(slot));
    SlotPrograms& programs = Programs[slot];
    SlotScanEntry& entry = SlotScans[slot];
    ScannedLine unused;
    ScanShapeInto(shape, &unused, nullptr,
                  [&](const ScanField* fields, auto kinds) {
      const size_t count = decltype(kinds)::kCount;
      programs.whole = CompileScanProgram(format, fields, count);
      programs.rest = CompileScanProgram(format + known, fields, count);
      return 0;
    });
    entry = SlotScanEntry{};
    entry.known = known;
    entry.scanWhole = ScanOfShape(shape, programs.whole);
    entry.whole = &programs.whole;
    entry.scanRest = ScanOfShape(shape, programs.rest);
    entry.rest = &programs.rest;
    if (std::endian::native == std::endian::little && known <= 8) {
      for (size_t i = 0; i < known; ++i) {
        entry.startBytes |= uint64_t{static_cast<unsigned char>(format[i])}
                            << (8 * i);
        entry.startMask |= uint64_t{0xFF} << (8 * i);
      }
    }
  }
}

ScannedLine ScanRecognisedLine(std::string_view text, TemplateSlot slot) {
  ScannedLine line;
  ScanRecognisedLineInto(text, slot, &line);
  return line;
}

namespace {

// The scan that reads the template's text, kept out of the scan with a
// program so that this one needs no frame of its own.
[[gnu::noinline]] void ScanWithTemplateText(std::string_view text,
                                            TemplateSlot slot,
                                            ScannedLine* line) {
  ScanLineInto(text, TemplateText(slot), ShapeOfSlot(slot), line);
}

}  // namespace

void ScanRecognisedLineInto(std::string_view text, TemplateSlot slot,
                            ScannedLine* line) {
  line->slot = slot;
  if (slot >= kFullTemplateCount || SlotScans[slot].scanRest == nullptr) {
    ScanWithTemplateText(text, slot, line);
    return;
  }
  const SlotScanEntry& entry = SlotScans[slot];
  const size_t known = entry.known;
  // The rest is scanned from the literal start's end, with the whole text.
  bool startHeld;
  if (entry.startMask != 0 && text.size() >= 8) {
    uint64_t head;
    std::memcpy(&head, text.data(), sizeof head);
    startHeld = ((head ^ entry.startBytes) & entry.startMask) == 0;
  } else {
    startHeld = known != 0 && known <= text.size() &&
                BytesEqual(text.data(), TemplateText(slot), known);
  }
  if (startHeld) {
    entry.scanRest(text, known, *entry.rest, line);
  } else {
    entry.scanWhole(text, 0, *entry.whole, line);
  }
}
