// Reads the mailer's binary .lng language file named by /l: and puts the
// texts of the 13 wanted messages into the full templates, then converts
// them into scan formats and prefixes.
#ifndef KORVATH_TEMPLATES_LANGUAGE_FILE_H_
#define KORVATH_TEMPLATES_LANGUAGE_FILE_H_

#include <cstdint>
#include <vector>

struct PlatFile;

struct LanguageIndexEntry {
  uint16_t messageNumber;
  uint16_t stringOffset;  // 1 is the first byte of the string area
};

// An accepted language file while it is read.
struct LanguageFile {
  PlatFile* file = nullptr;
  std::vector<LanguageIndexEntry> languageIndex;
  int64_t fileLength = 0;      // taken once, before stringAreaSize is read
  int64_t stringAreaBase = 0;  // file length minus stringAreaSize
};

// Opens Settings.languagePath, checks the header and reads the index. False
// after "Can't read language info from %s\n", with nothing left open.
bool OpenLanguageFile(LanguageFile* language);
// Fills the full templates of the message-number pairs found in the index.
void ReadLanguageMessages(LanguageFile* language);
// Releases the index and closes the file.
void CloseLanguageFile(LanguageFile* language);
// The whole load: open, "\nProcessing %s...\n", read, "Processed.\n",
// close, DerivePrefixes, ConvertTemplates. False when the file was rejected;
// the table then stays exactly as it was.
bool LoadLanguageFile();

#endif  // KORVATH_TEMPLATES_LANGUAGE_FILE_H_
