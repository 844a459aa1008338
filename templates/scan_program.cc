// Templates compiled into programs of steps, and the run of a program over
// a line: the same reading as ScanTemplate's, step by step.
#include "templates/scan_program.h"

#include <cstring>

#include "templates/scan_reading.h"

using namespace scan_reading;

namespace {

constexpr size_t kLiteralStepMax = 8;  // bytes: one load of a word

bool IsTextKind(ScanKind kind) {
  return kind == ScanKind::kText || kind == ScanKind::kString ||
         kind == ScanKind::kView;
}

// Steps for a run of literal bytes, eight at a time.
void AddLiteral(const char* run, size_t size, std::vector<ScanStep>* steps) {
  while (size > 0) {
    size_t length = size < kLiteralStepMax ? size : kLiteralStepMax;
    ScanStep step;
    step.op = ScanStep::kLiteral;
    step.length = static_cast<uint8_t>(length);
    unsigned char bytes[kLiteralStepMax] = {};
    unsigned char ones[kLiteralStepMax] = {};
    std::memcpy(bytes, run, length);
    std::memset(ones, 0xFF, length);
    std::memcpy(&step.literal, bytes, sizeof step.literal);
    std::memcpy(&step.mask, ones, sizeof step.mask);
    steps->push_back(step);
    run += length;
    size -= length;
  }
}

// Whether the `length` bytes at `at` (before end) are those of the step.
// Where eight bytes can be loaded they are compared in one go.
inline bool MatchesLiteral(const ScanStep& step, const char* at,
                           const char* end) {
  const auto room = static_cast<size_t>(end - at);
  if (room < step.length) return false;
  if (room >= kLiteralStepMax) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return ((word ^ step.literal) & step.mask) == 0;
  }
  // Near the end of the input (the numbers of an on-line time) the few
  // bytes are compared one by one: a call would cost more.
  const auto* bytes = reinterpret_cast<const char*>(&step.literal);
  for (size_t i = 0; i < step.length; ++i) {
    if (at[i] != bytes[i]) return false;
  }
  return true;
}

// A white-space step just before a step that skips white space itself
// changes nothing: it is left out.
void AddSpace(std::vector<ScanStep>* steps) {
  ScanStep step;
  step.op = ScanStep::kSpace;
  steps->push_back(step);
}

bool SkipsSpaceFirst(ScanStep::Op op) {
  return op == ScanStep::kPercent || op == ScanStep::kWord ||
         op == ScanStep::kNumber;
}

void AddSkippingStep(ScanStep step, std::vector<ScanStep>* steps) {
  if (!steps->empty() && steps->back().op == ScanStep::kSpace &&
      SkipsSpaceFirst(step.op)) {
    steps->back() = step;
    return;
  }
  steps->push_back(step);
}

}  // namespace

ScanProgram CompileScanProgram(const char* format, const ScanField* fields,
                               size_t count) {
  // The walk over the format is that of ScanTemplate, with a step where it
  // would read the input and the end where it would stop whatever the
  // input is.
  ScanProgram program;
  std::vector<ScanStep>& steps = program.steps;
  size_t used = 0;
  const char* f = format;
  while (*f != '\0') {
    if (IsScanSpace(*f)) {
      while (IsScanSpace(*f)) ++f;
      AddSpace(&steps);
      continue;
    }
    if (ClassOf(*f) == kLiteralClass) {
      const char* run = f;
      while (ClassOf(*f) == kLiteralClass) ++f;
      AddLiteral(run, static_cast<size_t>(f - run), &steps);
      continue;
    }
    ++f;
    if (*f == '%') {
      ScanStep step;
      step.op = ScanStep::kPercent;
      AddSkippingStep(step, &steps);
      ++f;
      continue;
    }
    bool isText = *f == 's';
    bool isNumber = *f == 'd' || (f[0] == 'l' && f[1] == 'd');
    if (!isText && !isNumber) break;
    f += (*f == 'l') ? 2 : 1;
    if (used >= count) break;
    const ScanField& field = fields[used];
    if (IsTextKind(field.kind) != isText) break;
    if (field.kind == ScanKind::kText && field.capacity == 0) break;
    ScanStep step;
    step.op = isText ? ScanStep::kWord : ScanStep::kNumber;
    step.field = static_cast<uint8_t>(used);
    step.kind = field.kind;
    step.capacity = field.capacity;
    AddSkippingStep(step, &steps);
    ++used;
  }
  steps.push_back(ScanStep{});  // kEnd
  return program;
}

int RunScanProgram(const ScanProgram& program, std::string_view input,
                   const ScanField* fields) {
  ScanInput in{input.data(), input.data() + input.size()};
  int stored = 0;
  for (const ScanStep* step = program.steps.data();; ++step) {
    switch (step->op) {
      case ScanStep::kLiteral:
        if (!MatchesLiteral(*step, in.at, in.end)) return stored;
        in.at += step->length;
        break;
      case ScanStep::kSpace:
        in.SkipSpace();
        break;
      case ScanStep::kPercent:
        in.SkipSpace();
        if (in.at == in.end || *in.at != '%') return stored;
        ++in.at;
        break;
      case ScanStep::kWord: {
        std::string_view word;
        if (!ScanWord(&in, &word)) return stored;
        const ScanField& target = fields[step->field];
        StoreText({step->kind, target.target, step->capacity}, word);
        ++stored;
        break;
      }
      case ScanStep::kNumber: {
        bool negative = false;
        uint64_t magnitude = 0;
        if (!ScanNumber(&in, &negative, &magnitude)) return stored;
        const ScanField& target = fields[step->field];
        StoreNumber({step->kind, target.target, 0}, negative, magnitude);
        ++stored;
        break;
      }
      case ScanStep::kEnd:
        return stored;
    }
  }
}
