// STUB
#include "reports/category_block.h"
void WriteCategoryBlock(const AddrStats&, int64_t, bool) {}
