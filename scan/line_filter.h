// A quick test, made once per run from the final templates, whether a line
// text can contain any of the texts the dispatcher looks for; most lines of a
// log contain none and need no further look.
#ifndef KORVATH_SCAN_LINE_FILTER_H_
#define KORVATH_SCAN_LINE_FILTER_H_

#include <cstddef>
#include <string_view>

// Builds the filter from the texts of the template table that the dispatcher
// searches for: PfxAddress, TplSessionOk, TplSessionAborted,
// TplSessionKbdAbort and the ten prefixes. Call it after the templates are
// final (the log pass does, before its first line).
void BuildLineFilter();

// Builds the filter from any set of texts; empty texts are allowed (every
// text contains them).
void BuildLineFilterFrom(const std::string_view* texts, size_t count);

// False only when text contains none of the filter's texts, as a plain
// byte-wise substring search would find; true otherwise. Before the first
// build, and after a reset, every text may matter.
bool LineMayMatter(std::string_view text);

// Forgets the filter: every text may matter again.
void ResetLineFilter();

#endif  // KORVATH_SCAN_LINE_FILTER_H_
