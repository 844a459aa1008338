// Scans of recognised lines with their templates.
#include "scan/line_scan.h"

#include <bit>
#include <cstring>
#include <iterator>

#include "base/text.h"
#include "scan/file_category.h"
#include "scan/log_time.h"
#include "templates/scan_program.h"
#include "templates/template_scan.h"

namespace {

size_t LiteralStart[kTemplateSlotCount] = {};  // 0 until PrepareLineScan

// The full templates compiled for the fields of their shapes: the whole
// text, and the text after its literal start for the lines that begin
// with it. Made by PrepareLineScan; before it the text is read each time.
struct SlotPrograms {
  ScanProgram whole;
  ScanProgram rest;
};
bool ProgramsMade = false;
SlotPrograms Programs[kFullTemplateCount];

// Copies the last component of a DOS path: without a leading drive letter
// and colon, and after the last backslash (a forward slash separates
// nothing). Cut to the capacity of nameOut.
void CopyFileName(const char* path, char* nameOut, size_t capacity) {
  bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') ||
                     (path[0] >= 'a' && path[0] <= 'z');
  if (driveLetter && path[1] == ':') path += 2;
  const char* backslash = std::strrchr(path, '\\');
  if (backslash != nullptr) path = backslash + 1;
  size_t size = std::strlen(path);
  if (size > capacity - 1) size = capacity - 1;
  std::memcpy(nameOut, path, size);
  nameOut[size] = '\0';
}

// The kinds of a scan's fields, as a type: the compiled program is run for
// them without asking each field its kind.
template <ScanKind... Kinds>
struct FieldKinds {
  static constexpr size_t kCount = sizeof...(Kinds);
};

// The scan of a line of a shape: the fields it reads, given to
// scan(fields, FieldKinds<their kinds>{}), which gives the count stored,
// and what is made of them. The same code serves the scan that reads the
// template's text and the one that runs its compiled program.
template <typename Scan>
void ScanShapeInto(LineShape shape, ScannedLine* out, Scan&& scan) {
  ScannedLine& line = *out;
  switch (shape) {
    case LineShape::kAddress: {
      // The text is kept cut to 19 characters; what tells the address
      // apart is worked out from the whole word.
      std::string_view address;
      line.addressText = AddressText{};
      const ScanField fields[] = {ScanView(&address)};
      line.count = static_cast<int8_t>(
          scan(fields, FieldKinds<ScanKind::kView>{}));
      if (line.count == 1) {
        CopyCut(line.text, kAddressMax, address);
        line.addressText = AddressTextOf(address);
      }
      break;
    }
    case LineShape::kTraffic: {
      int64_t sent = 0;  // the two byte counts, not used
      int64_t received = 0;
      line.onlineSeconds = 0;
      const ScanField fields[] = {ScanLong(&sent), ScanLong(&received),
                                  ScanText(line.text, kOnlineTextMax)};
      line.count = static_cast<int8_t>(
          scan(fields, FieldKinds<ScanKind::kLong, ScanKind::kLong,
                                  ScanKind::kText>{}));
      if (line.count == 3) line.onlineSeconds = ClockSeconds(line.text);
      break;
    }
    case LineShape::kPlainTransfer: {
      // A name the scan doesn't reach is empty, and has a category too.
      // The upper-cased name is written whole below.
      line.file.size = 0;
      const ScanField fields[] = {ScanText(line.text, kFileNameMax),
                                  ScanLong(&line.file.size),
                                  ScanInt(&line.cps)};
      line.count = static_cast<int8_t>(
          scan(fields, FieldKinds<ScanKind::kText, ScanKind::kLong,
                                  ScanKind::kInt>{}));
      line.category = CategoryOfFileInto(line.text, line.file.upperName);
      std::memcpy(line.text, line.file.upperName, kFileNameMax);
      break;
    }
    case LineShape::kBatchStart: {
      int32_t number = 0;  // the number after the dash, not used
      char path[kPathMax];  // set by the scan when count reaches 2
      line.file = ScannedFile{};
      const ScanField fields[] = {ScanInt(&number), ScanText(path, sizeof path),
                                  ScanLong(&line.file.size)};
      line.count = static_cast<int8_t>(
          scan(fields, FieldKinds<ScanKind::kInt, ScanKind::kText,
                                  ScanKind::kLong>{}));
      if (line.count >= 2) {
        CopyFileName(path, line.text, kFileNameMax);
        line.category = CategoryOfFileInto(line.text, line.file.upperName);
      }
      break;
    }
    case LineShape::kBatchDone: {
      const ScanField fields[] = {ScanInt(&line.cps)};
      line.count =
          static_cast<int8_t>(scan(fields, FieldKinds<ScanKind::kInt>{}));
      break;
    }
    case LineShape::kNone:
      break;
  }
}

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
  ScanShapeInto(shape, line, [&](const ScanField* fields, auto kinds) {
    return ScanTemplate(text, format, fields, decltype(kinds)::kCount);
  });
}

void PrepareLineScan() {
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    LiteralStart[slot] =
        ScanLiteralStart(TemplateText(static_cast<TemplateSlot>(slot)));
  }
  // Each program is compiled for the fields its shape's scan gives: the
  // scan is run once with a compile in place of the reading.
  for (int slot = 0; slot < kFullTemplateCount; ++slot) {
    const char* format = TemplateText(static_cast<TemplateSlot>(slot));
    const size_t known = LiteralStart[slot];
    SlotPrograms& programs = Programs[slot];
    ScannedLine unused;
    ScanShapeInto(ShapeOfSlot(static_cast<TemplateSlot>(slot)), &unused,
                  [&](const ScanField* fields, auto kinds) {
      const size_t count = decltype(kinds)::kCount;
      programs.whole = CompileScanProgram(format, fields, count);
      programs.rest = CompileScanProgram(format + known, fields, count);
      return 0;
    });
  }
  ProgramsMade = true;
}

ScannedLine ScanRecognisedLine(std::string_view text, TemplateSlot slot) {
  ScannedLine line;
  ScanRecognisedLineInto(text, slot, &line);
  return line;
}

void ScanRecognisedLineInto(std::string_view text, TemplateSlot slot,
                            ScannedLine* line) {
  line->slot = slot;
  if (!ProgramsMade || slot >= kFullTemplateCount) {
    ScanLineInto(text, TemplateText(slot), ShapeOfSlot(slot), line);
    return;
  }
  const char* format = TemplateText(slot);
  const size_t known = LiteralStart[slot];
  const SlotPrograms& programs = Programs[slot];
  const ScanProgram* program = &programs.whole;
  size_t from = 0;  // the rest is scanned from its end, with the whole text
  if (known != 0 && known <= text.size() &&
      BytesEqual(text.data(), format, known)) {
    from = known;
    program = &programs.rest;
  }
  ScanShapeInto(ShapeOfSlot(slot), line,
                [&]<ScanKind... Kinds>(const ScanField* fields,
                                       FieldKinds<Kinds...> /*kinds*/) {
    return RunScanProgramAs<Kinds...>(*program, text, fields, from);
  });
}

namespace {

// Each searched text, by its bit, and the template its line is scanned
// with, in the dispatcher's order.
struct AheadEntry {
  FoundTexts bit;
  TemplateSlot slot;
};
constexpr AheadEntry kAheadOrder[] = {
    {FoundBit(PfxAddress), TplAddress},     {FoundBit(PfxSent), TplSent},
    {FoundBit(PfxRecv), TplRecv},           {FoundBit(PfxZSend), TplZSend},
    {FoundBit(PfxZRecv), TplZRecv},         {FoundBit(PfxRecvDoneA), TplRecvDoneA},
    {FoundBit(PfxSendDoneA), TplSendDoneA}, {FoundBit(PfxRecvDoneB), TplRecvDoneB},
    {FoundBit(PfxSendDoneB), TplSendDoneB}, {FoundBit(PfxTraffic), TplTraffic},
};

// The order's bits rise, so the first of them a line holds is its lowest:
// one count of trailing zeros finds it, and a table its template.
constexpr bool AheadBitsRise() {
  for (size_t i = 1; i < std::size(kAheadOrder); ++i) {
    if (kAheadOrder[i].bit <= kAheadOrder[i - 1].bit) return false;
  }
  return true;
}
static_assert(AheadBitsRise());

constexpr FoundTexts AheadBits() {
  FoundTexts bits = 0;
  for (const AheadEntry& entry : kAheadOrder) bits |= entry.bit;
  return bits;
}

struct AheadSlots {
  TemplateSlot of[kLineFilterTextsMax] = {};
  constexpr AheadSlots() {
    for (const AheadEntry& entry : kAheadOrder) {
      of[std::countr_zero(entry.bit)] = entry.slot;
    }
  }
};
constexpr AheadSlots kAheadSlots;

}  // namespace

TemplateSlot AheadScanSlot(FoundTexts found) {
  const FoundTexts ahead = found & AheadBits();
  if (ahead == 0) return kTemplateSlotCount;
  return kAheadSlots.of[std::countr_zero(ahead)];
}
