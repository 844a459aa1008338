// STUB
#include "stats/addr_stats.h"
AddrStats* CurrentStats = nullptr;
int TrafficCellIndex(FileCategory, Direction) { return -1; }
AddressKey ParseAddressKey(const char*) { return {}; }
int CompareAddresses(const char*, const char*) { return 0; }
AddrStats* NewAddrStats(const char*) { return nullptr; }
void FindOrInsertAddress(const char*) {}
void AddTransfer(Direction, FileCategory, int64_t, int32_t) {}
AddrStats* FirstAddrStats() { return nullptr; }
void ReleaseAddrStats() {}
void FailNthAddrStatsAllocation(int) {}
