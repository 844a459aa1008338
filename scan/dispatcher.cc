// The line dispatcher: recognises address, session-end, transfer and traffic
// lines by plain substring search for the template texts, keeps the state of
// the session in progress and routes each recognised line.
#include "scan/dispatcher.h"

#include <cstring>
#include <new>

#include "scan/kept_date.h"
#include "scan/line_filter.h"
#include "scan/log_time.h"
#include "scan/transfers.h"
#include "settings/run_settings.h"
#include "stats/pass_counts.h"
#include "stats/day_stats.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"
#include "templates/template_table.h"

DispatchState Session;

namespace {

// Whether the line holds the text of a slot, from the texts found in it.
// Every slot the dispatcher tests is one of the filter's (kFilterSlots):
// each call below names a constant slot, and a slot without a bit would
// fail the static_assert of FoundBitOf.
template <TemplateSlot kSlot>
constexpr FoundTexts FoundBitOf() {
  static_assert(FoundBit(kSlot) != 0, "the line filter finds this slot's text");
  return FoundBit(kSlot);
}
template <TemplateSlot kSlot>
constexpr bool Holds(FoundTexts found) {
  return (found & FoundBitOf<kSlot>()) != 0;
}

// The scan of a line that was not scanned ahead with the template its test
// wants. One line takes at most one scan, on the pass's thread alone, so
// one record serves every line: kept out of the dispatcher's frame, whose
// 64-byte alignment would cost each line the frame's realignment.
ScannedLine ScannedHere;

// The scan of a line with the template a test wants: its scan ahead when
// it was scanned with that one, else a scan made here.
const ScannedLine& ScanWith(std::string_view text, const ScannedLine* ahead,
                            TemplateSlot slot) {
  if (ahead != nullptr && ahead->slot == slot) return *ahead;
  // The scan fills a record as it is made: made in place, not copied from
  // a temporary, which would bring the alignment back into the frame.
  new (&ScannedHere) ScannedLine();
  ScanRecognisedLineInto(text, slot, &ScannedHere);
  return ScannedHere;
}

// Copies the text of a scan as a whole buffer: the scan cut it to fewer
// characters than capacity, so its terminator is copied with it and no
// length need be measured.
template <size_t kCapacity>
void CopyScannedText(char (&to)[kCapacity], const ScannedLine& scanned) {
  static_assert(kCapacity <= sizeof scanned.text);
  std::memcpy(to, scanned.text, kCapacity);
  to[kCapacity - 1] = '\0';
}

// Whether the line at hand is counted; the record of a session's address
// taken while not counted is found first, so that a session that starts
// before the chosen days counts what it does in them.
bool Counts() {
  if (!Session.counted) return false;
  if (Session.addressUncounted) {
    Session.addressUncounted = false;
    if (StatisticsWanted()) {
      FindOrInsertAddressText(Session.currentAddress,
                              Session.currentAddressText);
    }
  }
  return true;
}

// The texts of the session's rows: the pass's date and time, the session's
// address and the name of the file at hand. Kept, not made for each
// transfer, so that a handler passes the recording all it needs in
// registers.
const TransferTexts PlainRowTexts{ReportPeriod.currentDate,
                                  ReportPeriod.currentTime,
                                  Session.currentAddress,
                                  Session.plainFileName};
const TransferTexts BatchRowTexts{ReportPeriod.currentDate,
                                  ReportPeriod.currentTime,
                                  Session.currentAddress,
                                  Session.pendingBatchFile.upperName};

// The day of the address lines' date.
KeptOfDate<int64_t, DayOfDate> SessionDay;

// The handlers below are kept out of line: DispatchScannedLine then only
// tests bits and jumps to one of them, with no frame of its own to set up
// and take down for every line.

[[gnu::noinline]] void TakeAddressLine(std::string_view text,
                                       const ScannedLine* ahead) {
  ++PassCounts.recognised[TplAddress];
  StartDaySession(
      SessionDay.Of(ReportPeriod.currentDate, ReportPeriod.currentYear),
      HourOfTime(ReportPeriod.currentTime));
  Session.inSession = true;
  Session.plainTransfersSeen = false;
  Session.batchTransfersSeen = false;
  Session.batchPending = false;
  Session.awaitingTraffic = false;
  Session.addressUncounted = !Session.counted;
  // An address that the scan does not reach keeps the previous one; a longer
  // one is kept cut to 19 characters and found by its whole text.
  const ScannedLine& scanned = ScanWith(text, ahead, TplAddress);
  if (scanned.count >= 1) {
    CopyScannedText(Session.currentAddress, scanned);
    Session.currentAddressText = scanned.addressText;
  }
  if (StatisticsWanted() && Session.counted) {
    FindOrInsertAddressText(Session.currentAddress, Session.currentAddressText);
  }
}

[[gnu::noinline]] void TakeTrafficLine(std::string_view text,
                                       const ScannedLine* ahead) {
  ++PassCounts.recognised[TplTraffic];
  Session.awaitingTraffic = false;
  // Without its on-line text the line adds nothing: the text left from an
  // earlier session is not this session's time.
  const ScannedLine& scanned = ScanWith(text, ahead, TplTraffic);
  if (scanned.count == 3) {
    CopyScannedText(Session.onlineText, scanned);
    if (Counts()) AddOnlineSeconds(scanned.onlineSeconds);
  }
}

[[gnu::noinline]] void EndSession(TemplateSlot kind, bool completed) {
  ++PassCounts.recognised[kind];
  ++PassCounts.sessions;
  Session.inSession = false;
  Session.plainTransfersSeen = false;
  Session.batchTransfersSeen = false;
  Session.batchPending = false;
  Session.awaitingTraffic = true;
  if (StatisticsWanted() && Counts()) CountSessionEnd(completed);
}

// Fields the scan doesn't reach: an empty name, size and CPS 0. A longer
// name is cut to 15 characters.
[[gnu::noinline]] void TakePlainTransfer(std::string_view text,
                                         const ScannedLine* ahead,
                                         TemplateSlot format,
                                         Direction direction) {
  ++PassCounts.recognised[format];
  Session.plainTransfersSeen = true;
  if (!Counts()) return;
  const ScannedLine& scanned = ScanWith(text, ahead, format);
  std::memcpy(Session.plainFileName, scanned.file.upperName, kFileNameMax);
  RecordTransfer(PlainRowTexts, direction, scanned.file.size, scanned.cps,
                 scanned.category, &Session.currentAddressText);
}

// The size is 0 when the scan doesn't reach it; a name that it doesn't
// reach keeps the previous one.
[[gnu::noinline]] void StartBatch(std::string_view text,
                                  const ScannedLine* ahead, TemplateSlot format,
                                  Direction direction) {
  ++PassCounts.recognised[format];
  PendingBatchFile& pending = Session.pendingBatchFile;
  pending.direction = direction;
  Session.batchPending = true;
  Session.batchTransfersSeen = true;
  const ScannedLine& scanned = ScanWith(text, ahead, format);
  pending.size = scanned.file.size;
  if (scanned.count >= 2) {
    CopyScannedText(pending.name, scanned);
    std::memcpy(pending.upperName, scanned.file.upperName, kFileNameMax);
    pending.category = scanned.category;
  }
}

// A completion line of any of the four kinds finishes the pending transfer;
// its direction stays the one of the start line.
[[gnu::noinline]] void CompleteBatch(std::string_view text,
                                     const ScannedLine* ahead,
                                     FoundTexts found) {
  // The bit of each completion text and the template of its line, worked
  // out at compile time: a slot without a bit would fail FoundBitOf.
  struct Done {
    FoundTexts bit;
    TemplateSlot slot;
  };
  static constexpr Done kDone[] = {
      {FoundBitOf<PfxRecvDoneA>(), TplRecvDoneA},
      {FoundBitOf<PfxSendDoneA>(), TplSendDoneA},
      {FoundBitOf<PfxRecvDoneB>(), TplRecvDoneB},
      {FoundBitOf<PfxSendDoneB>(), TplSendDoneB},
  };
  for (const Done& done : kDone) {
    if ((found & done.bit) == 0) continue;
    ++PassCounts.recognised[done.slot];
    Session.batchPending = false;
    if (!Counts()) return;
    const PendingBatchFile& pending = Session.pendingBatchFile;
    // CPS 0 when not reached
    const ScannedLine& scanned = ScanWith(text, ahead, done.slot);
    RecordTransfer(BatchRowTexts, pending.direction, pending.size, scanned.cps,
                   pending.category, &Session.currentAddressText);
    return;
  }
}

}  // namespace

void ResetDispatcher() {
  Session = DispatchState{};
  TotalOnlineTime = 0;
  PrepareDispatchTexts();
}

void PrepareDispatchTexts() {
  PrepareLineScan();
}

// The tests run in this order and the first that applies ends the line.
void DispatchScannedLine(std::string_view text, FoundTexts found,
                         const ScannedLine* ahead) {
  if (Holds<PfxAddress>(found)) {
    TakeAddressLine(text, ahead);
    return;
  }
  if (!Session.inSession) {
    if (Session.awaitingTraffic && StatisticsWanted() &&
        Holds<PfxTraffic>(found)) {
      TakeTrafficLine(text, ahead);
    }
    return;
  }
  if (Holds<TplSessionOk>(found)) {
    EndSession(TplSessionOk, true);
    return;
  }
  if (Holds<TplSessionAborted>(found) || Holds<TplSessionKbdAbort>(found)) {
    // The keyboard abort holds the text of the plain one: the longer text
    // tells them apart.
    EndSession(Holds<TplSessionKbdAbort>(found) ? TplSessionKbdAbort
                                                : TplSessionAborted,
               false);
    return;
  }
  if (!Session.batchTransfersSeen) {
    if (Holds<PfxSent>(found)) {
      TakePlainTransfer(text, ahead, TplSent, Direction::kOutbound);
      return;
    }
    if (Holds<PfxRecv>(found)) {
      TakePlainTransfer(text, ahead, TplRecv, Direction::kInbound);
      return;
    }
  }
  if (!Session.plainTransfersSeen) {
    if (Holds<PfxZSend>(found)) {
      StartBatch(text, ahead, TplZSend, Direction::kOutbound);
      return;
    }
    if (Holds<PfxZRecv>(found)) {
      StartBatch(text, ahead, TplZRecv, Direction::kInbound);
      return;
    }
  }
  if (Session.batchPending) CompleteBatch(text, ahead, found);
}

void CountSessionEnd(bool completed) {
  if (CurrentStats == nullptr) return;
  CurrentStats->sessions += 1;
  if (!completed) CurrentStats->abortedSessions += 1;
  CountDaySession(completed);
}

void AddOnlineTime(const char* onlineText) {
  AddOnlineSeconds(ClockSeconds(onlineText));
}

void AddOnlineSeconds(int64_t online) {
  if (CurrentStats == nullptr) return;
  // Hostile hour counts could pass the 64-bit range over many lines; the
  // sums wrap like byte sums instead of overflowing.
  CurrentStats->onlineSeconds = AddBytes(CurrentStats->onlineSeconds, online);
  TotalOnlineTime = AddBytes(TotalOnlineTime, online);
}
