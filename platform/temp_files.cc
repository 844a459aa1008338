// The list of temporary files: entries are only ever put at its head and
// marked gone, never unlinked, while a run goes on, so that a signal
// handler can walk it at any moment; PlatResetTempNames frees them.
#include "platform/temp_files.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/os.h"

namespace {

struct TempEntry {
  TempEntry* next;
  std::atomic<bool> live;
  char* name;  // whole, terminated
};

std::atomic<TempEntry*> Head{nullptr};

}  // namespace

bool PlatKeepTempName(const std::string& name) {
  auto* entry = new (std::nothrow) TempEntry;
  char* copy = new (std::nothrow) char[name.size() + 1];
  if (entry == nullptr || copy == nullptr) {
    delete entry;
    delete[] copy;
    return false;
  }
  std::memcpy(copy, name.c_str(), name.size() + 1);
  entry->name = copy;
  entry->live.store(true);
  // The release makes the whole entry visible to a handler that loads it.
  TempEntry* head = Head.load();
  do {
    entry->next = head;
  } while (!Head.compare_exchange_weak(head, entry, std::memory_order_release));
  return true;
}

void PlatForgetTempName(const char* name) {
  for (TempEntry* entry = Head.load(std::memory_order_acquire);
       entry != nullptr; entry = entry->next) {
    if (entry->live.load() && std::strcmp(entry->name, name) == 0) {
      entry->live.store(false);
      return;
    }
  }
}

void PlatDeleteTempFiles() {
  for (TempEntry* entry = Head.load(std::memory_order_acquire);
       entry != nullptr; entry = entry->next) {
    if (entry->live.exchange(false)) OsDelete(entry->name);
  }
}

void PlatResetTempNames() {
  TempEntry* entry = Head.exchange(nullptr);
  while (entry != nullptr) {
    TempEntry* next = entry->next;
    delete[] entry->name;
    delete entry;
    entry = next;
  }
}

void PlatCatchSignals() { OsCatchSignals(PlatDeleteTempFiles); }
