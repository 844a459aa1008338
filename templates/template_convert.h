// Turns mailer message texts with the placeholders %1, %2, %3 and the traffic
// marker "(%)" into scan formats and line prefixes. Only slots whose text the
// language file gave (TemplateLoaded) are touched.
#ifndef KORVATH_TEMPLATES_TEMPLATE_CONVERT_H_
#define KORVATH_TEMPLATES_TEMPLATE_CONVERT_H_

#include <cstddef>

// Cuts the prefixes 13..22 from the full templates 3..12: the text before
// its first "%1", or the whole text.
void DerivePrefixes();
// Rewrites the full templates 3..12 in place into scan formats.
void ConvertTemplates();
// Moves the text from position on (terminator included) one place to the
// right and puts c at position, within a buffer of capacity bytes: the last
// character is dropped when the text would not fit. Position may be the
// text's length (the character is appended); false, with the text as it
// was, when position is past its end.
bool InsertChar(char* text, size_t capacity, size_t position, char c);

#endif  // KORVATH_TEMPLATES_TEMPLATE_CONVERT_H_
