// The scanner's cases checked against sscanf (template_scan_test.cc), which
// the compiled programs are held to as well (scan_program_test.cc).
#ifndef KORVATH_TEMPLATES_TEMPLATE_SCAN_CASES_H_
#define KORVATH_TEMPLATES_TEMPLATE_SCAN_CASES_H_

struct SscanfCase {
  const char* format;
  const char* line;
};

// Every row stays where sscanf is defined: numbers fit their type, words
// fit 79 characters.
inline const SscanfCase kSscanfCases[] = {
    // The built-in templates on their own lines.
    {"Sent: %s (%ld), CPS: %d", "Sent: FILE.ZIP (1234), CPS: 567"},
    {"Recv: %s (%ld), CPS: %d", "Recv: 00AB12CD.MO0 (45678), CPS: 2100"},
    {"ZSend-%d: %s (%ld)", "ZSend-1: C:\\BRINDLE\\OUT\\0000FFFF.SU1 (204800)"},
    {"ZRecv-%d: %s (%ld", "ZRecv-2: C:\\IN\\X.TIC (512)"},
    {"Receiving completed, average CPS: %d",
     "Receiving completed, average CPS: 980"},
    {"Address:  %s", "Address:  2:5020/1042.7"},
    {"(%%) Traffic: %ld/%ld, on-line %s",
     "(%) Traffic: 1200/3400, on-line 0:05:12"},
    // White space in the format matches any run, none included.
    {"Sent: %s (%ld), CPS: %d", "Sent:FILE.ZIP(1), CPS:2"},
    {"Sent: %s (%ld), CPS: %d", "Sent: \t A.B   ( 12 ),\tCPS:\v\f 3"},
    {"Address:  %s", "Address:2:50/1"},
    {"%d %d", "1\r\n2"},
    // A literal that does not match stops the scan.
    {"Sent: %s (%ld), CPS: %d", "Recv: FILE.ZIP (1234), CPS: 567"},
    {"Sent: %s (%ld), CPS: %d", "Sent: FILE.ZIP [1234], CPS: 567"},
    {"Sent: %s (%ld), CPS: %d", "Sent: A (x), CPS: 1"},
    {"Sent: %s (%ld), CPS: %d", "Sent: A (12), cps: 1"},
    // The input ends: before any conversion, between conversions, in a
    // literal.
    {"Sent: %s (%ld), CPS: %d", ""},
    {"Sent: %s (%ld), CPS: %d", "Sent: "},
    {"Sent: %s (%ld), CPS: %d", "Sent: A (12)"},
    {"Address:  %s", "Addr"},
    {"%d:%d:%d", "1:2"},
    {"%d:%d:%d", "   "},
    // "%%" skips white space first; a different character stops.
    {"(%%) Traffic: %ld", "( %) Traffic: 5"},
    {"(%%) Traffic: %ld", "(x) Traffic: 5"},
    {"%% %d", "% 7"},
    {"%%%d", "  %7"},
    // Numbers: signs, leading zeros, a number that runs into a word.
    {"%d:%d:%d", "0:05:12"},
    {"%d:%d:%d", "-1:+2:-0"},
    {"%d/%d/%d", "08/03/02"},
    {"%d", "42abc"},
    {"%d", "-"},
    {"%d", "+x"},
    {"%d", "- 5"},
    {"%d", "x5"},
    {"%ld", "-2147483648"},
    {"%d", "2147483647"},
    {"%ld", "9223372036854775807"},
    {"%ld", "-9223372036854775808"},
    // Address keys.
    {"%d:%d/%d.%d", "2:5020/1042.7"},
    {"%d:%d/%d.%d", "2:5020/52"},
    {"%d:%d/%d.%d", "2:5020"},
    {"%d:%d/%d.%d", "2:5020/52.x"},
    // The address list.
    {"%s %s %s", "2:5020/52  stats.txt  NATRF"},
    {"%s %s %s", "\t2:5020/52\tstats.txt"},
    {"%s %s %s", "one"},
    // 8-bit characters are ordinary characters.
    {"Gesendet: %s (%ld)", "Gesendet: \xC4RGER.\xDC\xDC\xDC (3)"},
    {"\xC4nderung %d", "\xC4nderung 4"},
    // A format without conversions, and an empty format.
    {"(+) Session completed", "(+) Session completed"},
    {"", "anything"},
};

#endif  // KORVATH_TEMPLATES_TEMPLATE_SCAN_CASES_H_
