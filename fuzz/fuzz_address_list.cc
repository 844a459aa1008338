// Fuzz target: arbitrary bytes as the personal address list, loaded, looked
// up and released. The entries' file names are never used as paths here:
// they come from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/run.h"
#include "fuzz/fuzz_targets.h"
#include "platform/platform.h"
#include "settings/run_settings.h"
#include "stats/personal_list.h"
#include "tests/test_util.h"

namespace {

// Past this many entries the look-ups of each entry's own address stop, so
// that a list of many short lines stays fast.
constexpr int kLookupEntriesMax = 256;

const char* const kProbeAddresses[] = {
    "", "2:5020/52", "2:5020/52.0", "1:234/56", "2:5020/1042.7",
    "65535:65535/65535.65535", "-1:-1/-1.-1", "99999999999:1/1",
};

bool InList(const PersonalEntry* wanted) {
  for (const PersonalEntry* entry = PersonalList; entry != nullptr;
       entry = entry->next) {
    if (entry == wanted) return true;
  }
  return false;
}

}  // namespace

int FuzzAddressList(const uint8_t* data, size_t size) {
  WriteFile("fuzz.lst", std::string(reinterpret_cast<const char*>(data), size));
  ResetRunState();
  Settings.addressListPath = "fuzz.lst";
  std::string console;
  PlatConsoleCapture(&console);
  LoadPersonalList();
  PlatConsoleCapture(nullptr);
  FuzzCheck(console.compare(0, 25, "\nLoading address list...\n") == 0 &&
                console.size() >= 8 &&
                console.compare(console.size() - 8, 8, "Loaded.\n") == 0,
            "unexpected console text");

  int count = 0;
  for (const PersonalEntry* entry = PersonalList; entry != nullptr;
       entry = entry->next, ++count) {
    FuzzCheck(std::memchr(entry->address, '\0', kPersonalAddressMax) != nullptr,
              "address not terminated");
    FuzzCheck(std::memchr(entry->categories, '\0', kPersonalCategoriesMax) !=
                  nullptr,
              "categories not terminated");
    for (const char* c = entry->categories; *c != '\0'; ++c)
      FuzzCheck(!(*c >= 'a' && *c <= 'z'), "categories not upper case");
    FuzzCheck(entry->tempName.empty(), "a temporary name before any file");
    if (count < kLookupEntriesMax) {
      const PersonalEntry* found = FindPersonalEntry(entry->address);
      FuzzCheck(found == nullptr || InList(found), "look-up outside the list");
    }
  }
  for (const char* address : kProbeAddresses) {
    const PersonalEntry* found = FindPersonalEntry(address);
    FuzzCheck(found == nullptr || InList(found), "look-up outside the list");
  }
  ReleasePersonalList();
  FuzzCheck(PersonalList == nullptr, "the list was not emptied");
  return 0;
}
