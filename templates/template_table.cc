// STUB: replaced by the template-table work.
#include "templates/template_table.h"
LogTemplate TemplateTable[kTemplateSlotCount];
MessageNumberPair MessageNumberTable[kMessageNumberCount];
bool TemplateLoaded[kFullTemplateCount];
void ResetTemplateTable() {}
