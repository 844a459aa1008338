// A template compiled once into a short program, for the fields a caller
// scans with it every time: for each conversion the scan reaches, the
// literal bytes before it (a few at a time, each group after an optional
// run of white space) and the conversion itself. Running the program gives
// exactly what ScanTemplate gives for the same format, input and fields:
// the work of reading the format, and of checking each conversion against
// its field, is done once instead of on every line.
#ifndef KORVATH_TEMPLATES_SCAN_PROGRAM_H_
#define KORVATH_TEMPLATES_SCAN_PROGRAM_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/cpu.h"
#include "templates/scan_field.h"
#include "templates/scan_reading.h"

// Up to eight literal bytes of the format, after a run of white space when
// `skip` is set (a percent sign of "%%" is one such byte after white
// space). The compile makes no group of no bytes.
struct ScanLiteral {
  uint64_t bytes = 0;  // the bytes as a load of them gives them,
  uint64_t mask = 0;   // and the mask of the `length` bytes in that load
  uint8_t length = 0;  // 1..8
  bool skip = false;
};

// The literals before a conversion as a line written with the format
// holds them: the format's bytes from the conversion before on, its white
// space as written (but for that just before the conversion, which the
// conversion skips) and "%%" as one percent sign. An input that begins
// with these bytes is matched by the literals one for one, as each white
// space run of the format meets the same run followed by a byte that is no
// white space; so the literals are compared with the input in one or two
// loads, and only an input that differs is matched literal by literal.
struct ScanLead {
  uint64_t bytes[2] = {};  // bytes [0, 8) and [8, 16) as loads give them,
  uint64_t masks[2] = {};  // and the masks of the lead's bytes in them
  uint8_t length = 0;      // 0..16
  uint8_t groups = 0;      // the literal groups of the lead
  bool held = false;       // the bytes are here: at most 16, little-endian
};

// The literals before conversion i are literals[leads[i], leads[i + 1]),
// and as one text leadBytes[i]; leads has one entry more than the
// conversions the scan reaches. What follows the last of them can't change
// the outputs and is left out.
struct ScanProgram {
  std::vector<ScanLiteral> literals;
  std::vector<uint32_t> leads = {0};
  std::vector<ScanLead> leadBytes;  // of each conversion reached
  std::vector<ScanKind> kinds;      // of each conversion reached
  std::vector<size_t> capacities;   // a kText conversion's buffer size

  size_t Conversions() const { return kinds.size(); }

  // What the compile adds (CompileScanProgramInto).
  void AddLiteral(const ScanLiteral& literal) { literals.push_back(literal); }
  void AddConversion(ScanKind kind, size_t capacity, const ScanLead& lead) {
    kinds.push_back(kind);
    capacities.push_back(capacity);
    leadBytes.push_back(lead);
    leads.push_back(static_cast<uint32_t>(literals.size()));
  }
  void Finish() { literals.resize(leads.back()); }
};

// The same program in arrays of fixed sizes, made when the build is
// compiled from a format known then, for a scan whose literals and
// conversions are all constants where it runs.
template <size_t kLiteralsMax, size_t kConversionsMax>
struct FixedScanProgram {
  ScanLiteral literals[kLiteralsMax] = {};
  uint32_t leads[kConversionsMax + 1] = {};
  ScanLead leadBytes[kConversionsMax] = {};
  ScanKind kinds[kConversionsMax] = {};
  size_t capacities[kConversionsMax] = {};
  size_t literalCount = 0;
  size_t conversions = 0;

  constexpr void AddLiteral(const ScanLiteral& literal) {
    literals[literalCount++] = literal;
  }
  constexpr void AddConversion(ScanKind kind, size_t capacity,
                               const ScanLead& lead) {
    kinds[conversions] = kind;
    capacities[conversions] = capacity;
    leadBytes[conversions] = lead;
    leads[++conversions] = static_cast<uint32_t>(literalCount);
  }
  constexpr void Finish() { literalCount = leads[conversions]; }

  // Whether program is this one, literal for literal. The lead bytes are
  // left out: those of either program are matched by the literals of both
  // one for one, whatever white space each format wrote.
  bool Equals(const ScanProgram& program) const {
    if (program.Conversions() != conversions ||
        program.literals.size() != literalCount) {
      return false;
    }
    for (size_t i = 0; i < literalCount; ++i) {
      const ScanLiteral& a = literals[i];
      const ScanLiteral& b = program.literals[i];
      if (a.bytes != b.bytes || a.mask != b.mask || a.length != b.length ||
          a.skip != b.skip) {
        return false;
      }
    }
    for (size_t i = 0; i < conversions; ++i) {
      if (program.leads[i + 1] != leads[i + 1] || program.kinds[i] != kinds[i] ||
          program.capacities[i] != capacities[i]) {
        return false;
      }
    }
    return true;
  }
};

// The compile of format for fields[0, count) into program (a ScanProgram
// or a FixedScanProgram): the walk over the format is that of
// ScanTemplate, with a literal group where it would match bytes of the
// input and a conversion where it would read one. White space is skipped
// by what follows it: a literal group, a percent sign or a conversion,
// each of which skips it first (or, at the end of the format, by nothing,
// which changes no output). A conversion that ScanTemplate would stop at
// with these fields (one outside the subset, one whose kind does not fit
// its field, one past the last field, a text buffer of capacity 0) ends
// the program; the fields' targets are not read.
template <typename Program>
constexpr void CompileScanProgramInto(const char* format,
                                      const ScanField* fields, size_t count,
                                      Program* program) {
  using scan_reading::ClassOf;
  using scan_reading::IsScanSpace;
  using scan_reading::kLiteralClass;
  // Groups for a run of literal bytes, eight at a time; the first skips
  // white space when the format had some before the run. The bytes are
  // placed as a load of them places them.
  size_t leadLiterals = 0;  // the groups before the next conversion
  auto addLiteral = [&](const char* run, size_t size, bool skip) {
    while (size > 0) {
      const size_t length = size < 8 ? size : 8;
      ScanLiteral literal;
      literal.length = static_cast<uint8_t>(length);
      literal.skip = skip;
      for (size_t i = 0; i < length; ++i) {
        const size_t shift = std::endian::native == std::endian::little
                                 ? 8 * i
                                 : 8 * (7 - i);
        literal.bytes |= uint64_t{static_cast<unsigned char>(run[i])} << shift;
        literal.mask |= uint64_t{0xFF} << shift;
      }
      program->AddLiteral(literal);
      ++leadLiterals;
      run += length;
      size -= length;
      skip = false;
    }
  };
  auto isTextKind = [](ScanKind kind) {
    return kind == ScanKind::kText || kind == ScanKind::kString ||
           kind == ScanKind::kView;
  };
  // The lead bytes of the next conversion (ScanLead): the white space run
  // met last is added only when a literal follows it.
  ScanLead lead;
  bool leadFits = std::endian::native == std::endian::little;
  const char* spaceRun = format;
  size_t spaceSize = 0;
  auto addLeadBytes = [&](const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (lead.length == 16) {
        leadFits = false;
        return;
      }
      const size_t shift = 8 * (lead.length % 8);
      lead.bytes[lead.length / 8] |=
          uint64_t{static_cast<unsigned char>(bytes[i])} << shift;
      lead.masks[lead.length / 8] |= uint64_t{0xFF} << shift;
      ++lead.length;
    }
  };
  auto addLeadLiteral = [&](const char* bytes, size_t size) {
    addLeadBytes(spaceRun, spaceSize);
    spaceSize = 0;
    addLeadBytes(bytes, size);
  };
  bool space = false;  // white space before what comes next
  size_t used = 0;
  const char* f = format;
  while (*f != '\0') {
    if (IsScanSpace(*f)) {
      spaceRun = f;
      while (IsScanSpace(*f)) ++f;
      spaceSize = static_cast<size_t>(f - spaceRun);
      space = true;
      continue;
    }
    if (ClassOf(*f) == kLiteralClass) {
      const char* run = f;
      while (ClassOf(*f) == kLiteralClass) ++f;
      addLiteral(run, static_cast<size_t>(f - run), space);
      addLeadLiteral(run, static_cast<size_t>(f - run));
      space = false;
      continue;
    }
    ++f;
    if (*f == '%') {
      // "%%": white space, then the percent sign.
      addLiteral("%", 1, true);
      addLeadLiteral("%", 1);
      space = false;
      ++f;
      continue;
    }
    const bool isText = *f == 's';
    const bool isNumber = *f == 'd' || (f[0] == 'l' && f[1] == 'd');
    if (!isText && !isNumber) break;
    f += (*f == 'l') ? 2 : 1;
    if (used >= count) break;
    const ScanField& field = fields[used];
    if (isTextKind(field.kind) != isText) break;
    if (field.kind == ScanKind::kText && field.capacity == 0) break;
    lead.held = leadFits;
    lead.groups = static_cast<uint8_t>(leadLiterals < 255 ? leadLiterals : 255);
    program->AddConversion(field.kind, field.capacity, lead);
    lead = ScanLead{};
    leadLiterals = 0;
    leadFits = std::endian::native == std::endian::little;
    spaceSize = 0;
    space = false;
    ++used;
  }
  // The literals after the last conversion are not matched.
  program->Finish();
}

// Compiles format for fields of the kinds and capacities of fields[0,
// count) (CompileScanProgramInto).
ScanProgram CompileScanProgram(const char* format, const ScanField* fields,
                               size_t count);

// The same into arrays of the given sizes, when the build is compiled.
template <size_t kLiteralsMax, size_t kConversionsMax>
constexpr FixedScanProgram<kLiteralsMax, kConversionsMax>
CompileFixedScanProgram(const char* format, const ScanField* fields,
                        size_t count) {
  FixedScanProgram<kLiteralsMax, kConversionsMax> program;
  CompileScanProgramInto(format, fields, count, &program);
  return program;
}

// Scans input from input[from] on with program into fields, which have the
// kinds and capacities the program was compiled for (only their targets are
// read): the count and the outputs of ScanTemplate(input.substr(from),
// format, fields, count). The bytes before from are never matched; they
// may be loaded with those after them.
int RunScanProgram(const ScanProgram& program, std::string_view input,
                   const ScanField* fields, size_t from = 0);

// The same for fields of the kinds Kinds, known where it is called: each
// conversion is read and stored for its kind without asking the kind. The
// program was compiled for fields of these kinds.
template <ScanKind... Kinds>
int RunScanProgramAs(const ScanProgram& program, std::string_view input,
                     const ScanField* fields, size_t from = 0);

// The same for a program compiled with the build (a FixedScanProgram
// constant), for fields of the kinds Kinds it was compiled for: its
// literals and conversions are constants in the code of the scan.
template <const auto& kProgram, ScanKind... Kinds>
int RunFixedScanProgram(std::string_view input, const ScanField* fields,
                        size_t from = 0);

// The reading behind both runs.
namespace scan_program_run {

using namespace scan_reading;

// The scan's input: where it is, where it ends, and where its bytes begin
// (the first that may be loaded).
struct RunInput {
  ScanInput in;
  const char* begin;
};

// Whether the group's bytes follow at in.at (after white space when the
// group skips it), and then moves past them. Eight bytes are compared in
// one go: those from in.at on where eight are left, else the last eight of
// the input moved down so that in.at's byte is the lowest (the bytes past
// the end become zeros, which the mask leaves out).
inline bool MatchLiteral(const ScanLiteral& literal, RunInput* run) {
  ScanInput& in = run->in;
  if (literal.skip) {
    // The usual white space before a literal, none or one blank, is
    // compared with its bytes in the same load: the literal's first byte
    // is no white space, so the skip would stop right there.
    if (std::endian::native == std::endian::little && literal.length < 8 &&
        in.end - in.at >= 8) {
      uint64_t word;
      std::memcpy(&word, in.at, sizeof word);
      const uint64_t spaced = literal.bytes << 8 | ' ';
      const uint64_t spacedMask = literal.mask << 8 | 0xFF;
      if (((word ^ spaced) & spacedMask) == 0) {
        in.at += literal.length + 1;
        return true;
      }
      if (((word ^ literal.bytes) & literal.mask) == 0) {
        in.at += literal.length;
        return true;
      }
    }
    in.SkipSpace();
  }
  const auto room = static_cast<size_t>(in.end - in.at);
  if (room < literal.length) return false;
  uint64_t word;
  if (room >= 8) {
    std::memcpy(&word, in.at, sizeof word);
  } else if (std::endian::native == std::endian::little && room != 0 &&
             in.end - run->begin >= 8) {
    std::memcpy(&word, in.end - 8, sizeof word);
    word >>= 8 * (8 - room);
  } else {
    const auto* bytes = reinterpret_cast<const char*>(&literal.bytes);
    for (size_t i = 0; i < literal.length; ++i) {
      if (in.at[i] != bytes[i]) return false;
    }
    in.at += literal.length;
    return true;
  }
  if (((word ^ literal.bytes) & literal.mask) != 0) return false;
  in.at += literal.length;
  return true;
}

// Whether the lead's bytes follow at in.at, and then moves past them: the
// first eight compared in one load as MatchLiteral loads them, the rest in
// a second (from in.at + 8 where sixteen are left, else the last eight of
// the input moved down). False for a lead whose bytes are not held, and
// where fewer than eight bytes of the input can be loaded: its literals
// tell then. A lead of no bytes is matched.
inline bool MatchLeadBytes(const ScanLead& lead, RunInput* run) {
  if (!lead.held) return false;
  if (lead.length == 0) return true;
  ScanInput& in = run->in;
  const auto room = static_cast<size_t>(in.end - in.at);
  if (room < lead.length) return false;
  uint64_t word;
  if (room >= 8) {
    std::memcpy(&word, in.at, sizeof word);
  } else if (in.end - run->begin >= 8) {
    std::memcpy(&word, in.end - 8, sizeof word);
    word >>= 8 * (8 - room);  // room is 1..7
  } else {
    return false;
  }
  if (((word ^ lead.bytes[0]) & lead.masks[0]) != 0) return false;
  if (lead.length > 8) {
    // Nine bytes or more are left, so the last eight start past in.at.
    if (room >= 16) {
      std::memcpy(&word, in.at + 8, sizeof word);
    } else {
      std::memcpy(&word, in.end - 8, sizeof word);
      word >>= 8 * (16 - room);
    }
    if (((word ^ lead.bytes[1]) & lead.masks[1]) != 0) return false;
  }
  in.at += lead.length;
  return true;
}

// The size bytes at from into to (size at least that of a Word) as two
// words that overlap, the first at the start and the second at the end.
template <typename Word>
inline void CopyEnds(char* to, const char* from, size_t size) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
}

// The size bytes at from into to, written exactly (none past size): a
// word of a log line is a few bytes, for which a call of memcpy costs more
// than two loads and stores that overlap.
inline void CopyShort(char* to, const char* from, size_t size) {
  if (size >= 8 && size <= 16) {
    CopyEnds<uint64_t>(to, from, size);
  } else if (size >= 4 && size < 8) {
    CopyEnds<uint32_t>(to, from, size);
  } else if (size < 4) {
    for (size_t i = 0; i < size; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, size);
  }
}

// The size bytes at from into a buffer of capacity bytes at to, cut there
// (size is below capacity), and a terminator after them. Where the input,
// which ends at readEnd, holds sixteen bytes from from and the buffer as
// many, a short text is written with its terminator in one store of
// sixteen, the buffer's bytes after the terminator kept: the usual file
// name is read again at once as sixteen bytes, which two overlapping
// stores and the terminator's byte would keep waiting.
inline void CopyTerminated(char* to, const char* from, size_t size,
                           size_t capacity, const char* readEnd) {
  if (size < 16 && capacity >= 16 && readEnd - from >= 16) {
    PlatCopyTerminated16(to, from, size);
  } else {
    CopyShort(to, from, size);
    to[size] = '\0';
  }
}

// The usual number of a log line: at most one blank, then one to seven
// digits and a byte that is none (or the end). Read from one load of eight
// bytes: those from the digits on where eight are left, else the last
// eight of the input moved down (the bytes past the end become zeros,
// which are no digits). Its value goes to *value and the input moves past
// it; false for any other text, which ScanNumber reads, the input left.
inline bool ReadShortNumber(RunInput* run, uint64_t* value) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    ScanInput& in = run->in;
    const char* at = in.at;
    if (at != in.end && *at == ' ') ++at;
    const auto room = static_cast<size_t>(in.end - at);
    uint64_t word;
    if (room >= 8) {
      std::memcpy(&word, at, sizeof word);
    } else if (room != 0 && in.end - run->begin >= 8) {
      std::memcpy(&word, in.end - 8, sizeof word);
      word >>= 8 * (8 - room);
    } else {
      return false;
    }
    // Digits become 0..9; the lowest flag marks the first byte that is no
    // digit exactly (a carry only runs up from a flagged byte).
    uint64_t digits = word ^ (kOnes * '0');
    const uint64_t others = (digits | (digits + kOnes * 0x76)) & kHighs;
    if (others == 0) return false;
    const int count = std::countr_zero(others) / 8;
    if (count == 0) return false;
    // The count digits moved up to the top, the first highest, under
    // zeros: then pairs, fours and eights of them are summed.
    digits <<= 8 * (8 - count);
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
              (((digits >> 16) & 0x000000FF000000FFu) *
               (1 + (10000ull << 32)))) >>
             32;
    *value = digits;
    in.at = at + count;
    return true;
  }
}

// One conversion of a kind into its target: false when the input gives
// none (nothing is stored then).
template <ScanKind kKind>
inline bool Convert(RunInput* run, void* target, size_t capacity) {
  ScanInput* in = &run->in;
  if constexpr (kKind == ScanKind::kInt || kKind == ScanKind::kLong) {
    using Int = std::conditional_t<kKind == ScanKind::kInt, int32_t, int64_t>;
    uint64_t value = 0;
    if (ReadShortNumber(run, &value)) {
      *static_cast<Int*>(target) = static_cast<Int>(value);
      return true;
    }
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ScanNumber(in, &negative, &magnitude)) return false;
    *static_cast<Int*>(target) = ClampedValue<Int>(negative, magnitude);
  } else {
    std::string_view word;
    if (!ScanWord(in, &word)) return false;
    if constexpr (kKind == ScanKind::kText) {
      // StoreText's cut: capacity - 1 characters and the terminator.
      char* buffer = static_cast<char*>(target);
      size_t size = word.size() < capacity - 1 ? word.size() : capacity - 1;
      CopyTerminated(buffer, word.data(), size, capacity, in->end);
    } else if constexpr (kKind == ScanKind::kView) {
      *static_cast<std::string_view*>(target) = word;
    } else {
      static_cast<std::string*>(target)->assign(word);
    }
  }
  return true;
}

// The literals before conversion i; false when one is not matched.
inline bool MatchLead(const ScanProgram& program, size_t i, RunInput* run) {
  if (MatchLeadBytes(program.leadBytes[i], run)) return true;
  const ScanLiteral* literal = program.literals.data() + program.leads[i];
  const ScanLiteral* end = program.literals.data() + program.leads[i + 1];
  for (; literal != end; ++literal) {
    if (!MatchLiteral(*literal, run)) return false;
  }
  return true;
}

// Conversion i and those after it, of the kinds kKind, kRest...
template <size_t i, ScanKind kKind, ScanKind... kRest>
inline int RunFrom(const ScanProgram& program, const ScanField* fields,
                   RunInput* run) {
  if (i >= program.Conversions() || !MatchLead(program, i, run) ||
      !Convert<kKind>(run, fields[i].target, program.capacities[i])) {
    return static_cast<int>(i);
  }
  if constexpr (sizeof...(kRest) == 0) {
    return static_cast<int>(i + 1);
  } else {
    return RunFrom<i + 1, kRest...>(program, fields, run);
  }
}

// The literals [kFirst, kEnd) of kProgram; false when one is not matched.
template <const auto& kProgram, size_t kFirst, size_t kEnd>
inline bool MatchFixedLead(RunInput* run) {
  if constexpr (kFirst == kEnd) {
    return true;
  } else {
    constexpr ScanLiteral kLiteral = kProgram.literals[kFirst];
    return MatchLiteral(kLiteral, run) &&
           MatchFixedLead<kProgram, kFirst + 1, kEnd>(run);
  }
}

// Conversion i of kProgram and those after it, of the kinds kKind, kRest...
template <const auto& kProgram, size_t i, ScanKind kKind, ScanKind... kRest>
inline int RunFixedFrom(const ScanField* fields, RunInput* run) {
  if constexpr (i >= kProgram.conversions) {
    return static_cast<int>(i);
  } else {
    static_assert(kProgram.kinds[i] == kKind,
                  "the program was compiled for fields of other kinds");
    // A lead of one group is compared as fast by itself, its bytes
    // constants here.
    constexpr ScanLead kLead = kProgram.leadBytes[i];
    const bool leadMatched =
        kLead.length == 0 || (kLead.groups >= 2 && MatchLeadBytes(kLead, run)) ||
        MatchFixedLead<kProgram, kProgram.leads[i], kProgram.leads[i + 1]>(run);
    if (!leadMatched ||
        !Convert<kKind>(run, fields[i].target, kProgram.capacities[i])) {
      return static_cast<int>(i);
    }
    if constexpr (sizeof...(kRest) == 0) {
      return static_cast<int>(i + 1);
    } else {
      return RunFixedFrom<kProgram, i + 1, kRest...>(fields, run);
    }
  }
}

// The input from input[from] on, run with run(RunInput*) when there are
// conversions to read.
template <size_t kConversions, typename Run>
inline int RunOver(std::string_view input, size_t from, Run&& run) {
  RunInput in{{input.data() + from, input.data() + input.size()},
              input.data()};
  if constexpr (kConversions == 0) {
    return 0;
  } else {
    return run(&in);
  }
}

}  // namespace scan_program_run

template <const auto& kProgram, ScanKind... Kinds>
int RunFixedScanProgram(std::string_view input, const ScanField* fields,
                        size_t from) {
  using namespace scan_program_run;
  return RunOver<sizeof...(Kinds)>(input, from, [&](auto* run) {
    return RunFixedFrom<kProgram, 0, Kinds...>(fields, run);
  });
}

template <ScanKind... Kinds>
int RunScanProgramAs(const ScanProgram& program, std::string_view input,
                     const ScanField* fields, size_t from) {
  using namespace scan_program_run;
  return RunOver<sizeof...(Kinds)>(input, from, [&](auto* run) {
    return RunFrom<0, Kinds...>(program, fields, run);
  });
}

#endif  // KORVATH_TEMPLATES_SCAN_PROGRAM_H_
