// The line dispatcher: recognises address, session-end, transfer and traffic
// lines by plain substring search for the template texts, keeps the state of
// the session in progress and routes each recognised line.
#include "scan/dispatcher.h"

#include <cstring>

#include "driver/run_settings.h"
#include "scan/line_filter.h"
#include "scan/log_pass.h"
#include "scan/transfers.h"
#include "templates/template_scan.h"
#include "templates/template_table.h"

DispatchState Session;
int64_t TotalOnlineTime = 0;

namespace {

// The slot texts as views, taken once so that no line measures them again,
// and the length of each text's literal start (ScanLiteralStart).
struct DispatchTexts {
  bool ready = false;
  std::string_view slot[kTemplateSlotCount];
  size_t literalStart[kTemplateSlotCount] = {};
};
DispatchTexts Texts;

// A text and the template to scan it with.
struct ScanFrom {
  std::string_view text;
  const char* format;
};

// A line that begins with the literal start of its template is scanned from
// the end of that start: the scan gives the same, and the recognised lines
// of a log begin so, so their scan does not compare those bytes one by one.
ScanFrom SkipLiteralStart(std::string_view text, TemplateSlot slot) {
  const char* format = TemplateText(slot);
  size_t known = Texts.literalStart[slot];  // 0 until the texts are taken
  if (known != 0 && known <= text.size() &&
      std::memcmp(text.data(), format, known) == 0) {
    return {text.substr(known), format + known};
  }
  return {text, format};
}

// Whether the line holds the text of a slot, from the texts found in it.
constexpr bool Holds(FoundTexts found, TemplateSlot slot) {
  return (found & FoundBit(slot)) != 0;
}

// Every slot the tests below hold a line against has a bit of its own.
constexpr bool EveryTestedSlotHasABit() {
  constexpr TemplateSlot kTested[] = {
      PfxAddress,   PfxTraffic,   TplSessionOk, TplSessionAborted,
      TplSessionKbdAbort, PfxSent, PfxRecv,     PfxZSend,
      PfxZRecv,     PfxRecvDoneA, PfxSendDoneA, PfxRecvDoneB,
      PfxSendDoneB};
  for (TemplateSlot slot : kTested) {
    if (FoundBit(slot) == 0) return false;
  }
  return true;
}
static_assert(EveryTestedSlotHasABit(),
              "the dispatcher tests only texts the line filter finds");

void TakeAddressLine(std::string_view text) {
  Session.inSession = true;
  Session.plainTransfersSeen = false;
  Session.batchTransfersSeen = false;
  Session.batchPending = false;
  Session.awaitingTraffic = false;
  // An address that the scan does not reach keeps the previous one; a longer
  // one is cut to 19 characters.
  const ScanField fields[] = {
      ScanText(Session.currentAddress, sizeof Session.currentAddress)};
  ScanFrom from = SkipLiteralStart(text, TplAddress);
  ScanTemplate(from.text, from.format, fields, 1);
  if (StatisticsWanted()) FindOrInsertAddress(Session.currentAddress);
}

void TakeTrafficLine(std::string_view text) {
  Session.awaitingTraffic = false;
  int64_t sent = 0;  // the two byte counts, not used
  int64_t received = 0;
  const ScanField fields[] = {
      ScanLong(&sent), ScanLong(&received),
      ScanText(Session.onlineText, sizeof Session.onlineText)};
  // Without its on-line text the line adds nothing: the text left from an
  // earlier session is not this session's time.
  ScanFrom from = SkipLiteralStart(text, TplTraffic);
  if (ScanTemplate(from.text, from.format, fields, 3) == 3) {
    AddOnlineTime(Session.onlineText);
  }
}

void EndSession(bool completed) {
  Session.inSession = false;
  Session.plainTransfersSeen = false;
  Session.batchTransfersSeen = false;
  Session.batchPending = false;
  Session.awaitingTraffic = true;
  if (StatisticsWanted()) CountSessionEnd(completed);
}

void TakePlainTransfer(std::string_view text, TemplateSlot format,
                       Direction direction, char* lineBuffer, const char* date,
                       const char* time) {
  Session.plainTransfersSeen = true;
  ScanFrom from = SkipLiteralStart(text, format);
  RecordPlainTransfer(from.text, from.format, lineBuffer, direction,
                      Session.currentAddress, date, time);
}

void StartBatch(std::string_view text, TemplateSlot format,
                Direction direction) {
  PendingBatchFile& pending = Session.pendingBatchFile;
  pending.direction = direction;
  Session.batchPending = true;
  Session.batchTransfersSeen = true;
  ScanFrom from = SkipLiteralStart(text, format);
  ReadBatchStart(from.text, from.format, pending.name, &pending.size);
}

// A completion line of any of the four kinds finishes the pending transfer;
// its direction stays the one of the start line.
void CompleteBatch(std::string_view text, FoundTexts found, char* lineBuffer,
                   const char* date, const char* time) {
  static constexpr TemplateSlot kDone[][2] = {
      {PfxRecvDoneA, TplRecvDoneA},
      {PfxSendDoneA, TplSendDoneA},
      {PfxRecvDoneB, TplRecvDoneB},
      {PfxSendDoneB, TplSendDoneB},
  };
  for (const auto& done : kDone) {
    if (!Holds(found, done[0])) continue;
    Session.batchPending = false;
    const PendingBatchFile& pending = Session.pendingBatchFile;
    ScanFrom from = SkipLiteralStart(text, done[1]);
    RecordBatchTransfer(from.text, from.format, lineBuffer,
                        pending.direction, Session.currentAddress,
                        pending.name, pending.size, date, time);
    return;
  }
}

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

}  // namespace

void ResetDispatcher() {
  Session = DispatchState{};
  TotalOnlineTime = 0;
  PrepareDispatchTexts();
}

void PrepareDispatchTexts() {
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    const char* text = TemplateText(static_cast<TemplateSlot>(slot));
    Texts.slot[slot] = text;
    Texts.literalStart[slot] = ScanLiteralStart(text);
  }
  Texts.ready = true;
}

void DispatchLogLine(std::string_view text, char* lineBuffer, const char* date,
                     const char* time) {
  if (!Texts.ready) PrepareDispatchTexts();
  FoundTexts found = 0;
  for (size_t i = 0; i < std::size(kFilterSlots); ++i) {
    if (text.find(Texts.slot[kFilterSlots[i]]) != std::string_view::npos)
      found |= FoundTexts{1} << i;
  }
  DispatchFoundLine(text, found, lineBuffer, date, time);
}

// The tests run in this order and the first that applies ends the line.
void DispatchFoundLine(std::string_view text, FoundTexts found,
                       char* lineBuffer, const char* date, const char* time) {
  if (Holds(found, PfxAddress)) {
    TakeAddressLine(text);
    return;
  }
  if (!Session.inSession) {
    if (Session.awaitingTraffic && StatisticsWanted() &&
        Holds(found, PfxTraffic)) {
      TakeTrafficLine(text);
    }
    return;
  }
  if (Holds(found, TplSessionOk)) {
    EndSession(true);
    return;
  }
  if (Holds(found, TplSessionAborted) || Holds(found, TplSessionKbdAbort)) {
    EndSession(false);
    return;
  }
  if (!Session.batchTransfersSeen) {
    if (Holds(found, PfxSent)) {
      TakePlainTransfer(text, TplSent, Direction::kOutbound, lineBuffer, date,
                        time);
      return;
    }
    if (Holds(found, PfxRecv)) {
      TakePlainTransfer(text, TplRecv, Direction::kInbound, lineBuffer, date,
                        time);
      return;
    }
  }
  if (!Session.plainTransfersSeen) {
    if (Holds(found, PfxZSend)) {
      StartBatch(text, TplZSend, Direction::kOutbound);
      return;
    }
    if (Holds(found, PfxZRecv)) {
      StartBatch(text, TplZRecv, Direction::kInbound);
      return;
    }
  }
  if (Session.batchPending) CompleteBatch(text, found, lineBuffer, date, time);
}

void CountSessionEnd(bool completed) {
  if (CurrentStats == nullptr) return;
  CurrentStats->sessions += 1;
  if (!completed) CurrentStats->abortedSessions += 1;
}

void AddOnlineTime(const char* onlineText) {
  if (CurrentStats == nullptr) return;
  int64_t online = ClockSeconds(onlineText);
  // Hostile hour counts could pass the 64-bit range over many lines; the
  // sums wrap like byte sums instead of overflowing.
  CurrentStats->onlineSeconds = AddBytes(CurrentStats->onlineSeconds, online);
  TotalOnlineTime = AddBytes(TotalOnlineTime, online);
}

void ReadBatchStart(std::string_view text, const char* format, char* nameOut,
                    int64_t* sizeOut) {
  int32_t number = 0;  // the number after the dash, not used
  char path[kPathMax] = {};
  *sizeOut = 0;
  const ScanField fields[] = {ScanInt(&number), ScanText(path, sizeof path),
                              ScanLong(sizeOut)};
  // A name that the scan does not reach keeps the previous one.
  if (ScanTemplate(text, format, fields, 3) >= 2) {
    CopyFileName(path, nameOut, kFileNameMax);
  }
}
