// The table of the 13 message templates and 10 line prefixes by which log
// lines are recognised, with the built-in English texts, and the table that
// maps the mailer's message numbers to the templates.
#ifndef KORVATH_TEMPLATES_TEMPLATE_TABLE_H_
#define KORVATH_TEMPLATES_TEMPLATE_TABLE_H_

#include <cstddef>
#include <cstdint>

constexpr size_t kTemplateTextMax = 80;  // 79 characters and the terminator

// One slot. Every reader and writer goes through textPtr.
struct LogTemplate {
  char text[kTemplateTextMax];
  char* textPtr;  // points at this slot's text
};

// Slot numbers. Slots 0..12 are full templates (scan formats), 13..22 are
// prefixes; prefix 13 + k belongs to full template 3 + k.
enum TemplateSlot {
  TplSessionOk = 0,         // "(+) Session completed"
  TplSessionAborted,        // "(!) Session aborted"
  TplSessionKbdAbort,       // "(!) Session aborted from keyboard"
  TplSent,                  // "Sent: %s (%ld), CPS: %d"
  TplRecv,                  // "Recv: %s (%ld), CPS: %d"
  TplZSend,                 // "ZSend-%d: %s (%ld)"
  TplZRecv,                 // "ZRecv-%d: %s (%ld)"
  TplRecvDoneA,             // "Receiving completed, average CPS: %d"
  TplSendDoneA,             // "Sending completed, average CPS: %d"
  TplRecvDoneB,             // "Receiving completed, average CPS: %d"
  TplSendDoneB,             // "Sending completed, average CPS: %d"
  TplAddress,               // "Address:  %s"
  TplTraffic,               // "(%%) Traffic: %ld/%ld, on-line %s"
  PfxSent,                  // "Sent: "
  PfxRecv,                  // "Recv: "
  PfxZSend,                 // "ZSend-"
  PfxZRecv,                 // "ZRecv-"
  PfxRecvDoneA,             // "Receiving completed, average CPS: "
  PfxSendDoneA,             // "Sending completed, average CPS: "
  PfxRecvDoneB,             // "Receiving completed, average CPS: "
  PfxSendDoneB,             // "Sending completed, average CPS: "
  PfxAddress,               // "Address:  "
  PfxTraffic,               // "(%) Traffic: "
  kTemplateSlotCount
};
constexpr int kFullTemplateCount = 13;
constexpr int kPrefixSlotBase = PfxSent;  // prefix of slot s is s + 10

extern LogTemplate TemplateTable[kTemplateSlotCount];

struct MessageNumberPair {
  uint16_t messageNumber;
  char* textPtr;  // textPtr of the full template this message fills
};
constexpr int kMessageNumberCount = 13;
// Ascending message numbers: 1085 1123 1124 1125 1126 1132 1133 1134 1135
// 1157 1158 1159 2029.
extern MessageNumberPair MessageNumberTable[kMessageNumberCount];

// Whether the language file gave the full template of each slot a text; only
// such slots are converted. All false with the built-in texts.
extern bool TemplateLoaded[kFullTemplateCount];

// The current text of a slot, read-only.
inline const char* TemplateText(TemplateSlot slot) {
  return TemplateTable[slot].textPtr;
}

// The full template (0..12) whose textPtr this is, or -1: tells which slot
// a message-number pair fills.
int FullTemplateSlotOf(const char* textPtr);

// Puts the built-in texts into every slot, wires every textPtr and every
// message-number pair, and clears TemplateLoaded. The table starts in this
// state at program start.
void ResetTemplateTable();

#endif  // KORVATH_TEMPLATES_TEMPLATE_TABLE_H_
