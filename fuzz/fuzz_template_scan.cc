// Fuzz target: the template scanner over arbitrary (fields, template, line)
// triples, and the template compiled for the same fields, which must give
// the same. Layout of an input: byte 0 gives the number of fields (modulo 5),
// bytes 1..4 the kind and capacity of each field (the high bit turns a
// string field into a view), then the template up to the first NUL byte,
// then the line (NUL bytes included).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_targets.h"
#include "templates/scan_program.h"
#include "templates/template_scan.h"

namespace {

constexpr size_t kFieldsMax = 4;
constexpr size_t kHeaderSize = 1 + kFieldsMax;
constexpr size_t kTextCapacityMax = 32;
constexpr char kUntouched = '\x5A';
constexpr int64_t kUntouchedNumber = 0x5A5A5A5A;

// The outputs of one field. A text buffer is exactly its capacity in size,
// on the heap, so that AddressSanitizer sees any write past it.
struct FieldStore {
  ScanKind kind = ScanKind::kText;
  size_t capacity = 1;
  std::unique_ptr<char[]> text;
  std::string string = "untouched";
  std::string_view view = "untouched";
  int32_t int32 = static_cast<int32_t>(kUntouchedNumber);
  int64_t int64 = kUntouchedNumber;
};

uint8_t ByteAt(const uint8_t* data, size_t size, size_t index) {
  return index < size ? data[index] : 0;
}

// Whether the field still holds what it was given before the scan.
bool Untouched(const FieldStore& store) {
  switch (store.kind) {
    case ScanKind::kText:
      for (size_t i = 0; i < store.capacity; ++i)
        if (store.text[i] != kUntouched) return false;
      return true;
    case ScanKind::kString:
      return store.string == "untouched";
    case ScanKind::kView:
      return store.view == "untouched";
    case ScanKind::kInt:
      return store.int32 == static_cast<int32_t>(kUntouchedNumber);
    case ScanKind::kLong:
      return store.int64 == kUntouchedNumber;
  }
  return false;
}

// Makes the stores and fields of the header's codes.
void MakeFields(const uint8_t* data, size_t size, FieldStore* stores,
                ScanField* fields) {
  for (size_t i = 0; i < kFieldsMax; ++i) {
    uint8_t code = ByteAt(data, size, 1 + i);
    FieldStore& store = stores[i];
    store.kind = static_cast<ScanKind>(code & 3);
    if (store.kind == ScanKind::kString && (code & 0x80) != 0)
      store.kind = ScanKind::kView;
    store.capacity = 1 + (code >> 2) % kTextCapacityMax;
    store.text = std::make_unique<char[]>(store.capacity);
    std::memset(store.text.get(), kUntouched, store.capacity);
    switch (store.kind) {
      case ScanKind::kText:
        fields[i] = ScanText(store.text.get(), store.capacity);
        break;
      case ScanKind::kString:
        fields[i] = ScanString(&store.string);
        break;
      case ScanKind::kView:
        fields[i] = ScanView(&store.view);
        break;
      case ScanKind::kInt:
        fields[i] = ScanInt(&store.int32);
        break;
      case ScanKind::kLong:
        fields[i] = ScanLong(&store.int64);
        break;
    }
  }
}

// Whether two stores of the same kind hold the same outputs: a view that
// a scan stored points to the same place of the line.
bool SameOutputs(const FieldStore& a, const FieldStore& b, bool stored) {
  bool sameView = stored ? a.view.data() == b.view.data() &&
                               a.view.size() == b.view.size()
                         : a.view == b.view;
  return std::memcmp(a.text.get(), b.text.get(), a.capacity) == 0 &&
         a.string == b.string && sameView && a.int32 == b.int32 &&
         a.int64 == b.int64;
}

}  // namespace

int FuzzTemplateScan(const uint8_t* data, size_t size) {
  size_t fieldCount = ByteAt(data, size, 0) % (kFieldsMax + 1);
  FieldStore stores[kFieldsMax];
  ScanField fields[kFieldsMax];
  MakeFields(data, size, stores, fields);

  std::string_view rest;
  if (size > kHeaderSize)
    rest = std::string_view(reinterpret_cast<const char*>(data) + kHeaderSize,
                            size - kHeaderSize);
  size_t nul = rest.find('\0');
  std::string_view format = rest.substr(0, nul);
  std::string_view line =
      nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  // Template and line are handed over in buffers of their exact size, so
  // that a read past either end is seen too.
  std::unique_ptr<char[]> formatCopy =
      std::make_unique<char[]>(format.size() + 1);
  if (!format.empty())
    std::memcpy(formatCopy.get(), format.data(), format.size());
  std::unique_ptr<char[]> lineCopy = std::make_unique<char[]>(line.size());
  if (!line.empty()) std::memcpy(lineCopy.get(), line.data(), line.size());

  int stored = ScanTemplate(std::string_view(lineCopy.get(), line.size()),
                            formatCopy.get(), fields, fieldCount);
  FuzzCheck(stored >= 0 && static_cast<size_t>(stored) <= fieldCount,
            "count outside 0..fieldCount");
  for (size_t i = 0; i < kFieldsMax; ++i) {
    const FieldStore& store = stores[i];
    if (i < static_cast<size_t>(stored)) {
      if (store.kind == ScanKind::kText) {
        FuzzCheck(std::memchr(store.text.get(), '\0', store.capacity) !=
                      nullptr,
                  "a stored text is not terminated");
      }
      if (store.kind == ScanKind::kView) {
        FuzzCheck(store.view.data() >= lineCopy.get() &&
                      store.view.data() + store.view.size() <=
                          lineCopy.get() + line.size(),
                  "a view is not inside the line");
      }
    } else {
      FuzzCheck(Untouched(store), "a field past the count was changed");
    }
  }
  // The template compiled for these fields gives the same count and the
  // same outputs.
  FieldStore compiledStores[kFieldsMax];
  ScanField compiledFields[kFieldsMax];
  MakeFields(data, size, compiledStores, compiledFields);
  ScanProgram program =
      CompileScanProgram(formatCopy.get(), compiledFields, fieldCount);
  int compiledStored = RunScanProgram(
      program, std::string_view(lineCopy.get(), line.size()), compiledFields);
  FuzzCheck(compiledStored == stored, "the program's count differs");
  for (size_t i = 0; i < kFieldsMax; ++i) {
    FuzzCheck(SameOutputs(compiledStores[i], stores[i],
                          i < static_cast<size_t>(stored)),
              "the program's outputs differ");
  }
  return 0;
}
