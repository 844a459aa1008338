// Templates compiled into programs, and the run of a program whose fields'
// kinds are known only when it runs.
#include "templates/scan_program.h"

// Walks the format once to build a program, then runs it over an input by alternating MatchLead
// and Convert on one shared RunInput, whose position moves on with each match.
ScanProgram CompileScanProgram(const char* format, const ScanField* fields,
                               size_t count) {
  ScanProgram program;
  CompileScanProgramInto(format, fields, count, &program);
  return program;
}

int RunScanProgram(const ScanProgram& program, std::string_view input,
                   const ScanField* fields, size_t from) {
  using namespace scan_program_run;
  // The third member stays at the input's start, not at from, so a short tail still loads as eight
  // bytes: with 10 bytes and from 7, the load starts at byte 2 and is shifted down 40 bits.
  RunInput run{{input.data() + from, input.data() + input.size()},
               input.data()};
  for (size_t i = 0; i < program.Conversions(); ++i) {
    if (!MatchLead(program, i, &run)) return static_cast<int>(i);
    void* target = fields[i].target;
    // The compile ends a program at a kText field of capacity 0, so capacity - 1 in Convert can't
    // wrap.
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
    // Fields before i are stored, and those from i on keep their old values.
    if (!converted) return static_cast<int>(i);
  }
  return static_cast<int>(program.Conversions());
}
