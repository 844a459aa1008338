// Reads the mailer's language file named by /l:: checks its header, reads
// its index, copies the texts of the 13 wanted messages into the full
// templates and has them converted into scan formats and prefixes.
#include "templates/language_file.h"

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "platform/run_failures.h"
#include "settings/run_settings.h"
#include "templates/template_convert.h"
#include "templates/template_table.h"

namespace {

constexpr unsigned char kSignatureLength = 0x1B;
constexpr char kSignature[] = "(qz) Language file v0.0.1/a";
static_assert(sizeof kSignature - 1 == kSignatureLength);
constexpr size_t kIndexEntrySize = 4;  // messageNumber, stringOffset
constexpr size_t kSlotTextMax = kTemplateTextMax - 1;

// "Can't read language info from %s\n", the path written whole.
void ReportUnreadable() {
  PlatReportFailure("Can't read language info from ", Settings.languagePath);
}

uint16_t LittleEndian16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool ReadU16(PlatFile* file, uint16_t* value) {
  unsigned char bytes[2];
  if (PlatRead(file, bytes, sizeof bytes) != sizeof bytes) return false;
  *value = LittleEndian16(bytes);
  return true;
}

// The checks in file order: the signature length byte, the signature, a
// message count other than 0. A file that ends inside them is rejected too.
bool HeaderAccepted(PlatFile* file, uint16_t* messageCount) {
  unsigned char length = 0;
  if (PlatRead(file, &length, 1) != 1 || length != kSignatureLength) {
    return false;
  }
  char signature[kSignatureLength];
  if (PlatRead(file, signature, kSignatureLength) != kSignatureLength ||
      std::memcmp(signature, kSignature, kSignatureLength) != 0) {
    return false;
  }
  return ReadU16(file, messageCount) && *messageCount != 0;
}

// Reads the whole index in one read. A file that ends inside the index
// keeps only the entries that are there whole.
void ReadIndex(PlatFile* file, std::vector<LanguageIndexEntry>* index) {
  std::vector<unsigned char> bytes(index->size() * kIndexEntrySize);
  size_t got = PlatRead(file, bytes.data(), bytes.size());
  index->resize(got / kIndexEntrySize);
  for (size_t i = 0; i < index->size(); ++i) {
    const unsigned char* entry = bytes.data() + i * kIndexEntrySize;
    (*index)[i] = {LittleEndian16(entry), LittleEndian16(entry + 2)};
  }
}

const LanguageIndexEntry* FindMessage(const LanguageFile& language,
                                      uint16_t messageNumber) {
  for (const LanguageIndexEntry& entry : language.languageIndex) {
    if (entry.messageNumber == messageNumber) return &entry;
  }
  return nullptr;
}

// Copies the string at the entry's offset into text (kTemplateTextMax
// bytes). A string longer than the slot is cut to kSlotTextMax characters;
// one that runs past the end of the file gives only the bytes there. An
// offset outside the string area leaves text as it was: false.
bool ReadMessageText(const LanguageFile& language,
                     const LanguageIndexEntry& entry, char* text) {
  int64_t position = language.stringAreaBase + entry.stringOffset - 1;
  if (position < language.stringAreaBase || position < 0 ||
      position >= language.fileLength) {
    return false;
  }
  unsigned char length = 0;
  if (!PlatSeek(language.file, position) ||
      PlatRead(language.file, &length, 1) != 1) {
    return false;
  }
  size_t wanted = length < kSlotTextMax ? length : kSlotTextMax;
  size_t got = PlatRead(language.file, text, wanted);
  text[got] = '\0';
  return true;
}

}  // namespace

bool OpenLanguageFile(LanguageFile* language) {
  language->languageIndex.clear();
  language->file = PlatOpenRaw(Settings.languagePath.c_str());
  if (language->file == nullptr) {
    ReportUnreadable();
    return false;
  }
  uint16_t messageCount = 0;
  bool accepted = HeaderAccepted(language->file, &messageCount);
  if (accepted) {
    language->fileLength = PlatLength(language->file);
    accepted = language->fileLength >= 0;
  }
  if (accepted) {
    try {
      language->languageIndex.resize(messageCount);
    } catch (const std::bad_alloc&) {
      accepted = false;
    }
  }
  if (!accepted) {
    CloseLanguageFile(language);
    ReportUnreadable();
    return false;
  }
  // From here on nothing is rejected: a file that ends before its string
  // area size has no string area and no index; one that ends inside the
  // index keeps the entries it holds whole.
  uint16_t stringAreaSize = 0;
  if (!ReadU16(language->file, &stringAreaSize)) {
    language->languageIndex.clear();
  }
  language->stringAreaBase = language->fileLength - stringAreaSize;
  ReadIndex(language->file, &language->languageIndex);
  if (PlatReadFailed(language->file)) {
    CloseLanguageFile(language);
    ReportUnreadable();
    return false;
  }
  return true;
}

void ReadLanguageMessages(LanguageFile* language) {
  for (const MessageNumberPair& pair : MessageNumberTable) {
    const LanguageIndexEntry* entry = FindMessage(*language, pair.messageNumber);
    if (entry == nullptr) continue;
    if (ReadMessageText(*language, *entry, pair.textPtr)) {
      int slot = FullTemplateSlotOf(pair.textPtr);
      if (slot >= 0) TemplateLoaded[slot] = true;
    }
  }
}

void CloseLanguageFile(LanguageFile* language) {
  std::vector<LanguageIndexEntry>().swap(language->languageIndex);
  PlatClose(language->file);
  language->file = nullptr;
}

bool LoadLanguageFile() {
  LanguageFile language;
  if (!OpenLanguageFile(&language)) return false;
  // "\nProcessing %s...\n"
  PlatConsoleWrite("\nProcessing ");
  PlatConsoleWrite(Settings.languagePath);
  PlatConsoleWrite("...\n");
  ReadLanguageMessages(&language);
  if (PlatReadFailed(language.file)) {
    // The run goes on as without the file: the texts read so far go too.
    CloseLanguageFile(&language);
    ReportUnreadable();
    ResetTemplateTable();
    return false;
  }
  PlatConsoleWrite("Processed.\n");
  CloseLanguageFile(&language);
  DerivePrefixes();
  ConvertTemplates();
  return true;
}
