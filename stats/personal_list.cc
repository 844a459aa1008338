// STUB
#include "stats/personal_list.h"
PersonalEntry* PersonalList = nullptr;
void LoadPersonalList() {}
PersonalEntry* FindPersonalEntry(const char*) { return nullptr; }
void ReleasePersonalList() {}
