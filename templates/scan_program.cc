// Templates compiled into programs, and the run of a program whose fields'
// kinds are known only when it runs.
#include "templates/scan_program.h"

#include <cstring>

using namespace scan_reading;

namespace {

constexpr size_t kLiteralGroupMax = 8;  // bytes: one load of a word

bool IsTextKind(ScanKind kind) {
  return kind == ScanKind::kText || kind == ScanKind::kString ||
         kind == ScanKind::kView;
}

// Groups for a run of literal bytes, eight at a time; the first skips
// white space when the format had some before the run.
void AddLiteral(const char* run, size_t size, bool skip,
                std::vector<ScanLiteral>* literals) {
  while (size > 0) {
    size_t length = size < kLiteralGroupMax ? size : kLiteralGroupMax;
    ScanLiteral literal;
    literal.length = static_cast<uint8_t>(length);
    literal.skip = skip;
    unsigned char bytes[kLiteralGroupMax] = {};
    unsigned char ones[kLiteralGroupMax] = {};
    std::memcpy(bytes, run, length);
    std::memset(ones, 0xFF, length);
    std::memcpy(&literal.bytes, bytes, sizeof literal.bytes);
    std::memcpy(&literal.mask, ones, sizeof literal.mask);
    literals->push_back(literal);
    run += length;
    size -= length;
    skip = false;
  }
}

}  // namespace

ScanProgram CompileScanProgram(const char* format, const ScanField* fields,
                               size_t count) {
  // The walk over the format is that of ScanTemplate, with a literal group
  // where it would match bytes of the input and a conversion where it
  // would read one. White space is skipped by what follows it: a literal
  // group, a percent sign or a conversion, each of which skips it first
  // (or, at the end of the format, by nothing, which changes no output).
  ScanProgram program;
  bool space = false;  // white space before what comes next
  size_t used = 0;
  const char* f = format;
  while (*f != '\0') {
    if (IsScanSpace(*f)) {
      while (IsScanSpace(*f)) ++f;
      space = true;
      continue;
    }
    if (ClassOf(*f) == kLiteralClass) {
      const char* run = f;
      while (ClassOf(*f) == kLiteralClass) ++f;
      AddLiteral(run, static_cast<size_t>(f - run), space, &program.literals);
      space = false;
      continue;
    }
    ++f;
    if (*f == '%') {
      // "%%": white space, then the percent sign.
      AddLiteral("%", 1, true, &program.literals);
      space = false;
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
    program.kinds.push_back(field.kind);
    program.capacities.push_back(field.capacity);
    program.leads.push_back(static_cast<uint32_t>(program.literals.size()));
    space = false;
    ++used;
  }
  // The literals after the last conversion are not matched.
  program.literals.resize(program.leads.back());
  return program;
}

int RunScanProgram(const ScanProgram& program, std::string_view input,
                   const ScanField* fields, size_t from) {
  using namespace scan_program_run;
  RunInput run{{input.data() + from, input.data() + input.size()},
               input.data()};
  for (size_t i = 0; i < program.Conversions(); ++i) {
    if (!MatchLead(program, i, &run)) return static_cast<int>(i);
    void* target = fields[i].target;
    const size_t capacity = program.capacities[i];
    bool converted = false;
    switch (program.kinds[i]) {
      case ScanKind::kText:
        converted = Convert<ScanKind::kText>(&run, target, capacity);
        break;
      case ScanKind::kString:
        converted = Convert<ScanKind::kString>(&run, target, capacity);
        break;
      case ScanKind::kView:
        converted = Convert<ScanKind::kView>(&run, target, capacity);
        break;
      case ScanKind::kInt:
        converted = Convert<ScanKind::kInt>(&run, target, capacity);
        break;
      case ScanKind::kLong:
        converted = Convert<ScanKind::kLong>(&run, target, capacity);
        break;
    }
    if (!converted) return static_cast<int>(i);
  }
  return static_cast<int>(program.Conversions());
}
