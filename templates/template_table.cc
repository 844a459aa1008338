// The template table with its built-in English texts and the message-number
// table. Both are constant-initialised, so they are complete before main and
// before any other static initialiser runs; ResetTemplateTable restores them.
#include "templates/template_table.h"

#include <cstring>

namespace {

// The built-in texts, by slot, already in converted form: the full
// templates are scan formats, the prefixes the literal text their full
// template begins with.
constexpr const char* kBuiltInTexts[kTemplateSlotCount] = {
    "(+) Session completed",
    "(!) Session aborted",
    "(!) Session aborted from keyboard",
    "Sent: %s (%ld), CPS: %d",
    "Recv: %s (%ld), CPS: %d",
    "ZSend-%d: %s (%ld)",
    "ZRecv-%d: %s (%ld)",
    "Receiving completed, average CPS: %d",
    "Sending completed, average CPS: %d",
    "Receiving completed, average CPS: %d",
    "Sending completed, average CPS: %d",
    "Address:  %s",
    "(%%) Traffic: %ld/%ld, on-line %s",
    "Sent: ",
    "Recv: ",
    "ZSend-",
    "ZRecv-",
    "Receiving completed, average CPS: ",
    "Sending completed, average CPS: ",
    "Receiving completed, average CPS: ",
    "Sending completed, average CPS: ",
    "Address:  ",
    "(%) Traffic: ",
};

struct MessageSlot {
  uint16_t messageNumber;
  TemplateSlot slot;
};

// Ascending message numbers, the order in which the language file is
// searched.
constexpr MessageSlot kMessageSlots[kMessageNumberCount] = {
    {1085, TplAddress},   {1123, TplRecvDoneA},      {1124, TplRecvDoneB},
    {1125, TplSendDoneA}, {1126, TplSendDoneB},      {1132, TplZSend},
    {1133, TplZRecv},     {1134, TplRecv},           {1135, TplSent},
    {1157, TplSessionOk}, {1158, TplSessionAborted}, {1159, TplTraffic},
    {2029, TplSessionKbdAbort},
};

// A slot with its built-in text, pointing at its own text.
constexpr LogTemplate BuiltInSlot(int slot) {
  LogTemplate result{};
  const char* text = kBuiltInTexts[slot];
  for (size_t i = 0; text[i] != '\0' && i + 1 < kTemplateTextMax; ++i) {
    result.text[i] = text[i];
  }
  result.textPtr = TemplateTable[slot].text;
  return result;
}

constexpr MessageNumberPair BuiltInPair(int index) {
  return {kMessageSlots[index].messageNumber,
          TemplateTable[kMessageSlots[index].slot].text};
}

}  // namespace

constinit LogTemplate TemplateTable[kTemplateSlotCount] = {
    BuiltInSlot(0),  BuiltInSlot(1),  BuiltInSlot(2),  BuiltInSlot(3),
    BuiltInSlot(4),  BuiltInSlot(5),  BuiltInSlot(6),  BuiltInSlot(7),
    BuiltInSlot(8),  BuiltInSlot(9),  BuiltInSlot(10), BuiltInSlot(11),
    BuiltInSlot(12), BuiltInSlot(13), BuiltInSlot(14), BuiltInSlot(15),
    BuiltInSlot(16), BuiltInSlot(17), BuiltInSlot(18), BuiltInSlot(19),
    BuiltInSlot(20), BuiltInSlot(21), BuiltInSlot(22),
};

constinit MessageNumberPair MessageNumberTable[kMessageNumberCount] = {
    BuiltInPair(0), BuiltInPair(1), BuiltInPair(2),  BuiltInPair(3),
    BuiltInPair(4), BuiltInPair(5), BuiltInPair(6),  BuiltInPair(7),
    BuiltInPair(8), BuiltInPair(9), BuiltInPair(10), BuiltInPair(11),
    BuiltInPair(12),
};

constinit bool TemplateLoaded[kFullTemplateCount] = {};

int FullTemplateSlotOf(const char* textPtr) {
  for (int slot = 0; slot < kFullTemplateCount; ++slot) {
    if (TemplateTable[slot].textPtr == textPtr) return slot;
  }
  return -1;
}

void ResetTemplateTable() {
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    TemplateTable[slot] = BuiltInSlot(slot);
  }
  for (int index = 0; index < kMessageNumberCount; ++index) {
    MessageNumberTable[index] = BuiltInPair(index);
  }
  std::memset(TemplateLoaded, 0, sizeof TemplateLoaded);
}
