// Text pieces of the HTML page.
#include "reports/html_text.h"

#include <cstdarg>
#include <cstdio>

#include "reports/category_block.h"
#include "reports/format.h"
#include "reports/utf8_text.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at bytes[at], 0 when none starts there:
// shortest forms only, no surrogates, nothing past U+10FFFF.
size_t Utf8SequenceAt(std::string_view bytes, size_t at) {
  // char may be signed; without the cast a byte such as 0xC3 could turn negative and pass the
  // ASCII test below.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte's range narrows for four leads: E0 80 80 would be a longer form of U+0000,
    // and ED A0 80 is the surrogate U+D800, so both give 0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before the later bytes are read, so a sequence cut off at the end of the text gives 0.
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

bool IsUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    size_t length = Utf8SequenceAt(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The characters that markup gives a meaning, and their entities.
struct Entity {
  char character;
  const char* text;
};
constexpr Entity kEntities[] = {{'&', "&amp;"},  {'<', "&lt;"}, {'>', "&gt;"},
                                {'"', "&quot;"}, {'\'', "&#39;"}};

// Appends UTF-8 text escaped: the markup characters as entities, control
// characters as U+FFFD.
void AppendEscapedUtf8(std::string* out, std::string_view utf8) {
  // Going byte by byte is enough: every byte of a multi-byte sequence is 0x80 or above, so it
  // matches no entity and no control character and is copied unchanged.
  for (char c : utf8) {
    bool entity = false;
    for (const Entity& e : kEntities) {
      if (c == e.character) {
        out->append(e.text);
        entity = true;
        break;
      }
    }
    if (entity) continue;
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out->append(kReplacement);
    } else {
      out->push_back(c);
    }
  }
}

}  // namespace

void AppendText(std::string* out, std::string_view bytes) {
  std::string decoded;
  AppendUtf8(&decoded, bytes);
  AppendEscapedUtf8(out, decoded);
}

void AppendName(std::string* out, std::string_view bytes) {
  // Bytes that fit both readings count as UTF-8: C3 BC stays one ü here, where AppendText makes
  // two characters of it under code page 437.
  if (IsUtf8(bytes)) {
    AppendEscapedUtf8(out, bytes);
  } else {
    AppendText(out, bytes);
  }
}

void AppendFormat(std::string* out, const char* format, ...) {
  // The page's own texts are short; one longer than kFormatMax is cut.
  constexpr size_t kFormatMax = 256;
  const size_t at = out->size();
  // vsnprintf writes straight into the string's own storage, ending NUL included; the second
  // resize drops that NUL and the unused room.
  out->resize(at + kFormatMax);
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(out->data() + at, kFormatMax, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, so 300 means that 255 characters
  // were written; a negative result, an error, appends nothing.
  size_t kept = length < 0 ? 0 : static_cast<size_t>(length);
  out->resize(at + (kept < kFormatMax ? kept : kFormatMax - 1));
}

void AppendNumber(std::string* out, int64_t number) {
  char digits[kNumberTextMax];
  out->append(NumberText(number, false, digits));
}

void AppendGrouped(std::string* out, int64_t number) {
  char digits[kNumberTextMax];
  std::string_view text = NumberText(number, false, digits);
  size_t sign = text[0] == '-' ? 1 : 0;
  out->append(text.substr(0, sign));
  for (size_t i = sign; i < text.size(); ++i) {
    // A separator goes in wherever a multiple of three digits remains: for 1827405 before the 8
    // and the 4. Without i > sign, -999 would get one right after its minus.
    if (i > sign && (text.size() - i) % 3 == 0) out->append("\u202F");
    out->push_back(text[i]);
  }
}

void AppendSize(std::string* out, int64_t bytes) {
  char text[kSizeTextMax];
  size_t length = FormatSizeText(text, static_cast<uint64_t>(bytes));
  out->append(text, length);
}

void AppendClock(std::string* out, int64_t seconds) {
  // Hours run on past a day: 169318 seconds give 47:01:58.
  ClockParts clock = SplitSeconds(seconds);
  AppendFormat(out, "%lld:%02d:%02d", static_cast<long long>(clock.hours),
               clock.minutes, clock.seconds);
}
