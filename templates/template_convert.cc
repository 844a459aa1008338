// Converts the mailer's message texts that the language file put into the
// full templates: prefixes cut before the first "%1", placeholders turned
// into typed scan conversions. Runs once after a language file was loaded.
#include "templates/template_convert.h"

#include <cstring>

#include "templates/template_table.h"

namespace {

// Every text below lives in a slot of kTemplateTextMax bytes; a rewrite that
// would make it longer than kTemplateTextMax - 1 characters cuts it there.
constexpr size_t kSlotTextMax = kTemplateTextMax - 1;

// The position of the first occurrence of pattern in text, or nullptr.
char* FindFirst(char* text, const char* pattern) {
  return std::strstr(text, pattern);
}

// "%n" -> "%s" or "%d": the digit becomes the letter.
void RewriteLetter(char* text, const char* placeholder, char letter) {
  char* at = FindFirst(text, placeholder);
  if (at != nullptr) at[1] = letter;
}

// "%n" -> "%ld", the rest of the text following (cut at the slot's end).
void RewriteLong(char* text, const char* placeholder) {
  char* at = FindFirst(text, placeholder);
  if (at == nullptr) return;
  at[1] = 'l';
  InsertChar(text, kTemplateTextMax, static_cast<size_t>(at + 2 - text), 'd');
}

// "%n" -> conversion, and the text ends right after it. A conversion that
// reaches past the slot's last character is cut there.
void RewriteEnd(char* text, const char* placeholder, const char* conversion) {
  char* at = FindFirst(text, placeholder);
  if (at == nullptr) return;
  size_t position = static_cast<size_t>(at - text);
  size_t room = kSlotTextMax - position;
  size_t size = std::strlen(conversion);
  if (size > room) size = room;
  std::memcpy(at, conversion, size);
  at[size] = '\0';
}

// "(%)" -> "(%%)".
void RewritePercent(char* text) {
  char* at = FindFirst(text, "(%)");
  if (at == nullptr) return;
  InsertChar(text, kTemplateTextMax, static_cast<size_t>(at + 2 - text), '%');
}

// Appends suffix, cut at the slot's end.
void Append(char* text, const char* suffix) {
  size_t length = std::strlen(text);
  size_t room = kSlotTextMax - length;
  size_t size = std::strlen(suffix);
  if (size > room) size = room;
  std::memcpy(text + length, suffix, size);
  text[length + size] = '\0';
}

void ConvertSlot(int slot, char* text) {
  switch (slot) {
    case TplSent:
    case TplRecv:
      RewriteLetter(text, "%1", 's');
      RewriteLong(text, "%2");
      RewriteEnd(text, "%3", "%d");
      break;
    case TplZSend:
      RewriteLetter(text, "%1", 'd');
      RewriteLetter(text, "%2", 's');
      // A send text without a size gets one, so that every batch send
      // start line yields a size; the receive text does not.
      if (FindFirst(text, "%3") != nullptr) {
        RewriteEnd(text, "%3", "%ld");
      } else {
        Append(text, " (%ld)");
      }
      break;
    case TplZRecv:
      RewriteLetter(text, "%1", 'd');
      RewriteLetter(text, "%2", 's');
      RewriteEnd(text, "%3", "%ld");
      break;
    case TplRecvDoneA:
    case TplSendDoneA:
    case TplRecvDoneB:
    case TplSendDoneB:
      RewriteEnd(text, "%1", "%d");
      break;
    case TplAddress:
      RewriteEnd(text, "%1", "%s");
      break;
    case TplTraffic:
      RewritePercent(text);
      RewriteLong(text, "%1");
      RewriteLong(text, "%2");
      RewriteEnd(text, "%3", "%s");
      break;
    default:
      break;
  }
}

}  // namespace

// A slot the language file did not fill keeps its built-in template and
// prefix: that template is already converted, so cutting a prefix from it
// would give a text no log line holds.
void DerivePrefixes() {
  for (int slot = TplSent; slot <= TplTraffic; ++slot) {
    if (!TemplateLoaded[slot]) continue;
    char* prefix = TemplateTable[slot - TplSent + kPrefixSlotBase].textPtr;
    const char* text = TemplateTable[slot].textPtr;
    const char* placeholder = std::strstr(text, "%1");
    size_t length = placeholder != nullptr
                        ? static_cast<size_t>(placeholder - text)
                        : std::strlen(text);
    std::memcpy(prefix, text, length);
    prefix[length] = '\0';
  }
}

void ConvertTemplates() {
  for (int slot = TplSent; slot <= TplTraffic; ++slot) {
    if (!TemplateLoaded[slot]) continue;
    ConvertSlot(slot, TemplateTable[slot].textPtr);
  }
}

bool InsertChar(char* text, size_t capacity, size_t position, char c) {
  if (capacity == 0) return false;
  size_t length = strnlen(text, capacity);
  if (length == capacity) {
    length = capacity - 1;
    text[length] = '\0';
  }
  if (position > length) return false;
  // The text grows by one; when it would not fit, its last character goes
  // (the inserted one itself when it lands on the last place).
  size_t newLength = length + 1 < capacity ? length + 1 : capacity - 1;
  if (position < newLength) {
    std::memmove(text + position + 1, text + position,
                 newLength - position - 1);
    text[position] = c;
  }
  text[newLength] = '\0';
  return true;
}
