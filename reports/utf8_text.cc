// The code-page table and the JSON and CSV forms of the log's bytes.
#include "reports/utf8_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// U+FFFD, for a byte that the code page leaves without a character.
constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr int kTableCodePage = 437;

// The bytes a CSV field holds as they are: ASCII other than the comma, the
// quote, CR and LF.
struct CsvPlainBytes {
  bool plain[256];
  constexpr CsvPlainBytes() : plain() {
    for (int c = 0; c < 0x80; ++c) {
      plain[c] = c != ',' && c != '"' && c != '\r' && c != '\n';
    }
  }
};
constexpr CsvPlainBytes kCsvPlain;

struct Utf8Char {
  uint8_t size;
  char bytes[kUtf8PerByteMax];
};

struct CodePageTable {
  bool made = false;
  bool asciiSame = false;  // bytes below 0x80 are their ASCII characters
  Utf8Char chars[256];
};
CodePageTable Table;

bool MakeTable(int codePage, CodePageTable* table) {
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    std::string utf8;
    bool converted = PlatCodePageToUtf8(codePage, std::string_view(&in, 1), &utf8);
    // A code page the system doesn't know fails already on its letters.
    if (!converted && byte == 'A') return false;
    if (!converted || utf8.empty() || utf8.size() > kUtf8PerByteMax) {
      utf8 = kReplacement;
    }
    Utf8Char& c = table->chars[byte];
    c.size = static_cast<uint8_t>(utf8.size());
    std::memcpy(c.bytes, utf8.data(), utf8.size());
  }
  table->asciiSame = true;
  for (int byte = 0; byte < 0x80; ++byte) {
    const Utf8Char& c = table->chars[byte];
    if (c.size != 1 || c.bytes[0] != static_cast<char>(byte)) {
      table->asciiSame = false;
    }
  }
  table->made = true;
  return true;
}

const CodePageTable& TableInUse() {
  if (!Table.made && !MakeTable(kTableCodePage, &Table)) {
    // Without the system's converter the bytes above 127 can't be named.
    for (int byte = 0; byte < 256; ++byte) {
      Utf8Char& c = Table.chars[byte];
      if (byte < 0x80) {
        c.size = 1;
        c.bytes[0] = static_cast<char>(byte);
      } else {
        c.size = 3;
        std::memcpy(c.bytes, kReplacement, 3);
      }
    }
    Table.asciiSame = true;
    Table.made = true;
  }
  return Table;
}

}  // namespace

bool PrepareCodePage(int codePage) {
  CodePageTable table;
  if (!MakeTable(codePage, &table)) return false;
  Table = table;
  return true;
}

void ResetCodePage() { Table.made = false; }

void AppendUtf8(std::string* out, std::string_view bytes) {
  const CodePageTable& table = TableInUse();
  for (char byte : bytes) {
    const Utf8Char& c = table.chars[static_cast<unsigned char>(byte)];
    out->append(c.bytes, c.size);
  }
}

char* PutUtf8(char* at, std::string_view bytes) {
  const CodePageTable& table = TableInUse();
  for (char byte : bytes) {
    const Utf8Char& c = table.chars[static_cast<unsigned char>(byte)];
    // Three bytes copied whatever the size: the next character or field
    // overwrites the spill, and the caller has room for it.
    std::memcpy(at, c.bytes, kUtf8PerByteMax);
    at += c.size;
  }
  return at;
}

void AppendJsonString(std::string* out, std::string_view bytes) {
  std::string utf8;
  AppendUtf8(&utf8, bytes);
  out->push_back('"');
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out->append(escape);
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

bool CodePageKeepsAscii() { return TableInUse().asciiSame; }

char* PutCsvField(char* at, std::string_view bytes) {
  // Most fields are plain ASCII: copied as they are.
  bool plain = TableInUse().asciiSame;
  for (char c : bytes) plain &= kCsvPlain.plain[static_cast<unsigned char>(c)];
  if (plain) {
    std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
  }
  bool quoted = bytes.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quoted) return PutUtf8(at, bytes);
  *at++ = '"';
  for (size_t start = 0; start <= bytes.size();) {
    size_t quote = bytes.find('"', start);
    if (quote == std::string_view::npos) quote = bytes.size();
    at = PutUtf8(at, bytes.substr(start, quote - start));
    if (quote == bytes.size()) break;
    *at++ = '"';  // a quote doubled
    *at++ = '"';
    start = quote + 1;
  }
  *at++ = '"';
  return at;
}
