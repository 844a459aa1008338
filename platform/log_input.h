// The bytes of one log as the pass reads them: the file's own, or those
// decompressed from it when it begins with the magic bytes of gzip, xz or
// zstd, whatever its name. Decompression runs ahead on a thread of its own.
#ifndef KORVATH_PLATFORM_LOG_INPUT_H_
#define KORVATH_PLATFORM_LOG_INPUT_H_

#include <cstddef>
#include <string_view>

struct PlatFile;

// One log being read. Opaque to callers.
struct LogInput;

// Takes over file, open for PlatRead. Nothing is read yet: the magic bytes
// are looked at by the first ReadLogInput. Null when memory runs out (file
// is closed then).
LogInput* StartLogInput(PlatFile* file);

// Reads up to size bytes of the log's data into buffer; fewer only at the
// end of the data (end of file, a read error or damaged compressed data),
// after which every call gives 0.
size_t ReadLogInput(LogInput* input, char* buffer, size_t size);

// Stops the decompression, closes the file and frees the buffers; later
// reads give 0, LogInputDamage stays. Called once the data is read, so
// that memory doesn't grow with the number of logs.
void FinishLogInput(LogInput* input);

// What was wrong with compressed data ("truncated gzip data"), once the
// reads have reached the end: empty when nothing was.
std::string_view LogInputDamage(const LogInput* input);

// Whether a read of the file failed (PlatReadFailed), once the reads have
// reached the end.
bool LogInputReadFailed(const LogInput* input);

// FinishLogInput and the record freed; null is allowed.
void CloseLogInput(LogInput* input);

#endif  // KORVATH_PLATFORM_LOG_INPUT_H_
