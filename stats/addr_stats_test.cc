// Tests of the address comparison and the sorted list of address records.
#include "stats/addr_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "templates/template_scan.h"

namespace {

class AddrStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailNthAddrStatsAllocation(0);
    ReleaseAddrStats();
  }
  void TearDown() override {
    FailNthAddrStatsAllocation(0);
    ReleaseAddrStats();
  }
};

// The addresses of the list in ascending order, checking on the way that
// prev is the exact reverse of next and that the finger is in the list.
std::vector<std::string> ListOrder() {
  std::vector<std::string> order;
  const AddrStats* first = FirstAddrStats();
  if (first != nullptr) {
    EXPECT_EQ(first->prev, nullptr);
  }
  bool fingerSeen = CurrentStats == nullptr;
  for (const AddrStats* record = first; record != nullptr;
       record = record->next) {
    if (record->next != nullptr) {
      EXPECT_EQ(record->next->prev, record);
    }
    if (record == CurrentStats) fingerSeen = true;
    order.push_back(record->address);
  }
  EXPECT_TRUE(fingerSeen);
  return order;
}

TEST(AddressKeys, ScanZoneNetNodePoint) {
  struct Case {
    const char* text;
    AddressKey key;
  } cases[] = {
      {"2:5020/1", {2, 5020, 1, 0}},
      {"2:5020/1.7", {2, 5020, 1, 7}},
      {"2:5020/1.0", {2, 5020, 1, 0}},
      {"2:5020/1@fidonet", {2, 5020, 1, 0}},  // a domain does not count
      {"2:5020", {2, 5020, 0, 0}},            // parts not reached stay 0
      {"-1:2/3", {-1, 2, 3, 0}},
      {"abc", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseAddressKey(c.text), c.key);
  }
}

// The plain addresses, read by hand, and every other text, read by the
// template scan, give the key the scan of "%d:%d/%d.%d" gives.
TEST(AddressKeys, EqualTheTemplateScan) {
  std::vector<std::string> texts = {
      "2:5020/1",      "2:5020/1.7",     "02:0050/001.0007", "1:2/3.",
      "1:2/3.4.5",     "1:2/3 ",         " 1:2/3",           "1:2/ 3",
      "1:+2/3",        "1:-2/3.4",       "1:2:3/4",          "1::2/3",
      "1:2//3",        ":2/3",           "1:/3",             "1:2/",
      "1:2",           "1",              "",                 "1:2/3@fido",
      "1:2/3.4@fido",  "999999999:1/1",  "1000000000:1/1",   "1:2/999999999",
      "1:2/3.2147483647", "1:2/3.99999999999", "1:2/0.0",    "0:0/0",
  };
  std::mt19937 random(7);
  const char kAlphabet[] = "0123456789:/.-+ @";
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (size_t n = random() % 14; n > 0; --n) {
      text += kAlphabet[random() % (sizeof kAlphabet - 1)];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    AddressKey scanned;
    const ScanField fields[] = {ScanInt(&scanned.zone), ScanInt(&scanned.net),
                                ScanInt(&scanned.node), ScanInt(&scanned.point)};
    ScanTemplate(text, "%d:%d/%d.%d", fields, 4);
    EXPECT_EQ(ParseAddressKey(text), scanned);
  }
}

TEST(AddressKeys, CompareInZoneNetNodePointOrder) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"2:50/1", "2:50/1.0", 0},
      {"9:99/9", "9:99/9.0", 0},
      {"abc", "", 0},           // both 0:0/0.0
      {"", "0:0/0.0", 0},
      {"1:9/9", "2:5/3", -1},   // zone first
      {"2:5/3", "2:4/9", 1},    // then net
      {"2:5/3", "2:5/3.1", -1},  // then point
      {"abc", "1:1/1", -1},
      {"-1:1/1", "abc", -1},    // signed numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareAddresses(c.a, c.b), c.result);
    EXPECT_EQ(CompareAddresses(c.b, c.a), -c.result);
  }
}

TEST(TrafficCellIndex, CategoryPairsInboundFirst) {
  EXPECT_EQ(TrafficCellIndex('N', Direction::kInbound), 0);
  EXPECT_EQ(TrafficCellIndex('N', Direction::kOutbound), 1);
  EXPECT_EQ(TrafficCellIndex('T', Direction::kInbound), 4);
  EXPECT_EQ(TrafficCellIndex('F', Direction::kOutbound), 9);
  EXPECT_EQ(TrafficCellIndex('X', Direction::kInbound), -1);
  EXPECT_EQ(TrafficCellIndex('n', Direction::kInbound), -1);
  EXPECT_EQ(TrafficCellIndex('\0', Direction::kInbound), -1);
}

TEST_F(AddrStatsTest, KeepsAddressesInAscendingOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> lookups;
    std::vector<std::string> order;
    const char* finger;
  } cases[] = {
      {"inserts at the front, middle and end",
       {"2:5/3", "1:9/9", "2:5/3.1", "3:1/1"},
       {"1:9/9", "2:5/3", "2:5/3.1", "3:1/1"}, "3:1/1"},
      {"the same address again makes no record",
       {"2:5/3", "2:5/3", "1:1/1", "2:5/3"}, {"1:1/1", "2:5/3"}, "2:5/3"},
      {"the first text of an address stays",
       {"2:50/1", "2:50/1.0"}, {"2:50/1"}, "2:50/1"},
      {"texts without a number share 0:0/0.0 and sort first",
       {"1:1/1", "abc", "xyz", ""}, {"abc", "1:1/1"}, "abc"},
      {"a text longer than 19 characters is cut",
       {"2:5020/1234.5678901234", "2:5020/1234.5678901234"},
       {"2:5020/1234.5678901"}, "2:5020/1234.5678901"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseAddrStats();
    for (const std::string& address : c.lookups)
      FindOrInsertAddress(address.c_str());
    EXPECT_EQ(ListOrder(), c.order);
    ASSERT_NE(CurrentStats, nullptr);
    EXPECT_STREQ(CurrentStats->address, c.finger);
  }
}

TEST_F(AddrStatsTest, CountsTransfersIntoTheFingersCell) {
  FindOrInsertAddress("2:5/3");
  AddTransfer(Direction::kInbound, 'A', 1000, 500);
  AddTransfer(Direction::kInbound, 'A', 3000, 1000);
  AddTransfer(Direction::kOutbound, 'A', 700, 0);  // CPS 0 adds no seconds
  AddTransfer(Direction::kOutbound, 'X', 99, 1);   // not a category
  FindOrInsertAddress("1:1/1");
  AddTransfer(Direction::kOutbound, 'F', 5000000000, 1);  // 64-bit bytes

  FindOrInsertAddress("2:5/3");
  const TrafficCell* cells = CurrentStats->traffic;
  EXPECT_EQ(cells[2].files, 2);
  EXPECT_EQ(cells[2].bytes, 4000);
  EXPECT_DOUBLE_EQ(cells[2].seconds, 5.0);
  EXPECT_EQ(cells[3].files, 1);
  EXPECT_EQ(cells[3].bytes, 700);
  EXPECT_EQ(cells[3].seconds, 0.0);
  for (int i : {0, 1, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(cells[i].files, 0) << i;
  EXPECT_EQ(FirstAddrStats()->traffic[9].bytes, 5000000000);
}

TEST_F(AddrStatsTest, TransferWithoutCurrentRecordChangesNothing) {
  AddTransfer(Direction::kInbound, 'N', 100, 10);
  EXPECT_EQ(FirstAddrStats(), nullptr);
  EXPECT_EQ(CurrentStats, nullptr);
}

TEST_F(AddrStatsTest, NewRecordIsZeroAndUnlinked) {
  AddrStats* record = NewAddrStats("");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->next, nullptr);
  EXPECT_EQ(record->prev, nullptr);
  EXPECT_STREQ(record->address, "");
  EXPECT_EQ(record->sessions, 0);
  EXPECT_EQ(record->abortedSessions, 0);
  EXPECT_EQ(record->onlineSeconds, 0);
  for (const TrafficCell& cell : record->traffic) {
    EXPECT_EQ(cell.files, 0);
    EXPECT_EQ(cell.bytes, 0);
    EXPECT_EQ(cell.seconds, 0.0);
  }
  delete record;
  EXPECT_EQ(FirstAddrStats(), nullptr);  // not linked into the list
}

// Memory running out while a record is made (allocation 1) or entered into
// the index (allocation 2): the message, a whole list, no current record,
// and the next lookups work again.
TEST_F(AddrStatsTest, OutOfMemoryKeepsListWholeAndNoRecordCurrent) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    int failingAllocation;
  } cases[] = {
      {"empty list, record", {}, 1},
      {"empty list, index entry", {}, 2},
      {"between two records, record", {"1:1/1", "3:3/3"}, 1},
      {"between two records, index entry", {"1:1/1", "3:3/3"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseAddrStats();
    for (const std::string& address : c.before)
      FindOrInsertAddress(address.c_str());
    std::string console;
    PlatConsoleCapture(&console);
    FailNthAddrStatsAllocation(c.failingAllocation);
    FindOrInsertAddress("2:2/2");
    PlatConsoleCapture(nullptr);
    EXPECT_EQ(console, "Memory error!\n");
    EXPECT_EQ(CurrentStats, nullptr);
    EXPECT_EQ(ListOrder(), c.before);
    AddTransfer(Direction::kInbound, 'N', 100, 10);
    for (const AddrStats* r = FirstAddrStats(); r != nullptr; r = r->next)
      EXPECT_EQ(r->traffic[0].files, 0);

    FindOrInsertAddress("2:2/2");
    ASSERT_NE(CurrentStats, nullptr);
    EXPECT_STREQ(CurrentStats->address, "2:2/2");
    std::vector<std::string> after = c.before;
    after.insert(after.begin() + (after.empty() ? 0 : 1), "2:2/2");
    EXPECT_EQ(ListOrder(), after);
  }
}

TEST_F(AddrStatsTest, NewAddrStatsOutOfMemory) {
  std::string console;
  PlatConsoleCapture(&console);
  FailNthAddrStatsAllocation(1);
  EXPECT_EQ(NewAddrStats("1:1/1"), nullptr);
  PlatConsoleCapture(nullptr);
  EXPECT_EQ(console, "Memory error!\n");
}

TEST_F(AddrStatsTest, ReleaseEmptiesTheList) {
  FindOrInsertAddress("1:1/1");
  FindOrInsertAddress("2:2/2");
  ReleaseAddrStats();
  EXPECT_EQ(CurrentStats, nullptr);
  EXPECT_EQ(FirstAddrStats(), nullptr);
  FindOrInsertAddress("1:1/1");  // the index was emptied too
  EXPECT_EQ(ListOrder(), std::vector<std::string>{"1:1/1"});
}

// The hash of a text kept whole reads every one of its bytes: texts that
// differ in one byte, of every length kept whole, do not share a slot chain.
TEST_F(AddrStatsTest, HashOfATextKeptWholeReadsEveryByte) {
  for (size_t length = 1; length < kAddressMax; ++length) {
    const std::string text = std::string("2:5020/1042.71234567").substr(0, length);
    const uint32_t hash = AddressTextOf(text).hash;
    EXPECT_NE(hash, AddressTextOf(text.substr(0, length - 1)).hash) << length;
    for (size_t at = 0; at < length; ++at) {
      std::string changed = text;
      changed[at] ^= 1;
      EXPECT_NE(AddressTextOf(changed).hash, hash) << length << " " << at;
    }
  }
}

// Records of many addresses, made in blocks: each counts only its own
// transfers, starts on a cache line, and after a release a record of the
// same address starts again from 0.
TEST_F(AddrStatsTest, RecordsOfManyAddressesCountApart) {
  constexpr int kAddresses = 150;  // more than two blocks of records
  for (int i = 0; i < kAddresses; ++i) {
    FindOrInsertAddress(("1:" + std::to_string(i + 1) + "/1").c_str());
    for (const char* category = kAllCategories; *category != '\0'; ++category) {
      AddTransfer(Direction::kInbound, *category, i + 1, 0);
      AddTransfer(Direction::kOutbound, *category, i + 1, 0);
    }
  }
  int count = 0;
  for (const AddrStats* r = FirstAddrStats(); r != nullptr; r = r->next) {
    ++count;
    SCOPED_TRACE(r->address);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % kCacheLineBytes, 0u);
    for (const TrafficCell& cell : r->traffic) {
      EXPECT_EQ(cell.files, 1);
      EXPECT_EQ(cell.bytes, ParseAddressKey(r->address).net);
    }
  }
  EXPECT_EQ(count, kAddresses);
  ReleaseAddrStats();
  for (int i = 0; i < kAddresses; ++i) {
    FindOrInsertAddress(("1:" + std::to_string(i + 1) + "/1").c_str());
    ASSERT_NE(CurrentStats, nullptr);
    for (const TrafficCell& cell : CurrentStats->traffic) {
      ASSERT_EQ(cell.files, 0) << i;
      ASSERT_EQ(cell.bytes, 0) << i;
    }
  }
}

// The list walked from the finger, re-comparing the texts at every step:
// the lookup the index stands in for.
struct ReferenceList {
  struct Node {
    std::string address;
    Node* next = nullptr;
    Node* prev = nullptr;
  };
  std::vector<std::unique_ptr<Node>> nodes;
  Node* finger = nullptr;

  Node* Make(const std::string& address) {
    nodes.push_back(std::make_unique<Node>());
    nodes.back()->address = address;
    return nodes.back().get();
  }
  int Compare(const Node* node, const std::string& address) {
    return CompareAddresses(node->address.c_str(), address.c_str());
  }
  void Find(const std::string& address) {
    if (finger == nullptr) {
      finger = Make(address);
      return;
    }
    int result = Compare(finger, address);
    if (result == 0) return;
    if (result < 0) {
      Node* left;
      do {
        left = finger;
        finger = finger->next;
      } while (finger != nullptr && (result = Compare(finger, address)) < 0);
      if (finger != nullptr && result == 0) return;
      Node* node = Make(address);
      node->prev = left;
      node->next = finger;
      left->next = node;
      if (finger != nullptr) finger->prev = node;
      finger = node;
    } else {
      Node* right;
      do {
        right = finger;
        finger = finger->prev;
      } while (finger != nullptr && (result = Compare(finger, address)) > 0);
      if (finger != nullptr && result == 0) return;
      Node* node = Make(address);
      node->next = right;
      node->prev = finger;
      right->prev = node;
      if (finger != nullptr) finger->next = node;
      finger = node;
    }
  }
  // The texts as the records keep them, cut to 19 characters.
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const Node* node = First(); node != nullptr; node = node->next)
      order.push_back(node->address.substr(0, kAddressMax - 1));
    return order;
  }
  // The keys of the whole texts.
  std::vector<AddressKey> Keys() const {
    std::vector<AddressKey> keys;
    for (const Node* node = First(); node != nullptr; node = node->next)
      keys.push_back(ParseAddressKey(node->address));
    return keys;
  }
  const Node* First() const {
    const Node* node = finger;
    while (node != nullptr && node->prev != nullptr) node = node->prev;
    return node;
  }
};

std::vector<AddressKey> ListKeys() {
  std::vector<AddressKey> keys;
  for (const AddrStats* r = FirstAddrStats(); r != nullptr; r = r->next)
    keys.push_back(r->key);
  return keys;
}

TEST_F(AddrStatsTest, SameListAndFingerAsTheWalkFromTheFinger) {
  std::mt19937 random(20020315);
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  ReferenceList reference;
  for (int i = 0; i < 6000; ++i) {
    std::string address;
    switch (pick(12)) {
      case 0: address = "abc"; break;  // reads as 0:0/0.0
      case 1: address = ""; break;
      case 2:
      case 3:
        // Long points: up to two more digits after the 19th character, all
        // cut to 2:5020/123x.5678901, that 19-character address among them.
        address = "2:5020/123" + std::to_string(4 + pick(2)) + ".5678901";
        for (int digits = pick(3); digits > 0; --digits)
          address += std::to_string(pick(10));
        if (pick(8) == 0) address += "@fidonet";  // long, same key
        break;
      default:
        address = std::to_string(pick(4) - 1) + ":" + std::to_string(pick(30)) +
                  "/" + std::to_string(pick(30));
        switch (pick(4)) {
          case 0: address += "." + std::to_string(pick(4)); break;
          case 1: address += "@fidonet"; break;
          default: break;
        }
    }
    if (pick(2) == 0) {
      FindOrInsertAddress(address.c_str());
    } else {
      // As an address line hands it over: the text cut as the record keeps
      // it, with what the scan worked out from the whole text.
      std::string kept = address.substr(0, kAddressMax - 1);
      FindOrInsertAddressText(kept.c_str(), AddressTextOf(address));
    }
    reference.Find(address);
    ASSERT_NE(CurrentStats, nullptr);
    ASSERT_EQ(CurrentStats->address,
              reference.finger->address.substr(0, kAddressMax - 1))
        << i;
    ASSERT_EQ(CurrentStats->key, ParseAddressKey(reference.finger->address))
        << i;
    if (i % 1000 == 0) {
      ASSERT_EQ(ListOrder(), reference.Order()) << i;
      ASSERT_EQ(ListKeys(), reference.Keys()) << i;
    }
  }
  EXPECT_EQ(ListOrder(), reference.Order());
  EXPECT_EQ(ListKeys(), reference.Keys());
}

}  // namespace

// Known texts are told apart by every byte and by their length: texts of
// every length the table keeps, each also with one digit changed; groups of
// a thousand that differ only in the bytes of the middle word, of the
// first word of a long text, of the first word of a short one; a thousand
// that begin with ten shorter ones. All have keys of their own, and they
// fill the table so that the probes compare them with each other: a
// comparison that missed a byte or the length would give another text's
// record.
TEST_F(AddrStatsTest, TextsDifferingInOneByteFindTheirOwnRecords) {
  std::vector<std::string> texts;
  const std::string base = "2:5020/1042.7123456";
  ASSERT_EQ(base.size(), kAddressMax - 1);
  for (size_t length = 4; length <= base.size(); ++length) {
    const std::string text = base.substr(0, length);
    texts.push_back(text);
    for (size_t at = 0; at < length; ++at) {
      if (text[at] < '0' || text[at] > '9') continue;
      std::string changed = text;
      changed[at] = static_cast<char>('0' + (text[at] - '0' + 1) % 10);
      texts.push_back(changed);
    }
  }
  for (int i = 0; i < 1000; ++i) {
    const std::string digits = std::to_string(1000 + i).substr(1);
    texts.push_back("2:5020/1" + digits + ".7123456");
    texts.push_back("2:5020/9999.1" + digits);
    if (i >= 100) {
      texts.push_back(digits + ":5020/1042.7123");
      texts.push_back(digits + ":5/6");
    }
  }
  for (size_t length = 4; length <= 13; ++length) {
    texts.push_back(std::string("2:5020/9999.1").substr(0, length));
  }
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      FindOrInsertAddress(text.c_str());
      ASSERT_NE(CurrentStats, nullptr);
      ASSERT_TRUE(CurrentStats->key == ParseAddressKey(text));
    }
  }
}

TEST_F(AddrStatsTest, KnownTextsFindTheirRecordBeyondTheTextTable) {
  // More addresses than the table of known texts keeps; every one, looked
  // up again by the same text or by another text of the same key, must
  // find its own record.
  constexpr int kAddresses = 4000;
  std::vector<AddrStats*> records;
  for (int i = 0; i < kAddresses; ++i) {
    FindOrInsertAddress(("2:" + std::to_string(i) + "/1").c_str());
    ASSERT_NE(CurrentStats, nullptr);
    records.push_back(CurrentStats);
  }
  for (int i = kAddresses - 1; i >= 0; --i) {
    SCOPED_TRACE(i);
    FindOrInsertAddress(("2:" + std::to_string(i) + "/1").c_str());
    EXPECT_EQ(CurrentStats, records[i]);
    FindOrInsertAddress(("2:" + std::to_string(i) + "/1.0").c_str());
    EXPECT_EQ(CurrentStats, records[i]);
    // The same with the text worked out ahead, as the scan of a line does.
    std::string text = "2:" + std::to_string(i) + "/1";
    FindOrInsertAddressText(text.c_str(), AddressTextOf(text.c_str()));
    EXPECT_EQ(CurrentStats, records[i]);
  }
  // Texts of 19 characters and more: kept whole in the key only.
  FindOrInsertAddress("2:5020/1234567.1234");
  AddrStats* longText = CurrentStats;
  FindOrInsertAddress("2:5020/1234567.12345");
  EXPECT_NE(CurrentStats, longText);
  FindOrInsertAddress("2:5020/1234567.1234");
  EXPECT_EQ(CurrentStats, longText);
  FindOrInsertAddress("2:5020/1234567.12345");
  AddrStats* longerText = CurrentStats;
  EXPECT_EQ(AddressTextOf("2:5020/1234567.12345").length, kAddressMax);
  FindOrInsertAddressText("2:5020/1234567.12345",
                          AddressTextOf("2:5020/1234567.12345"));
  EXPECT_EQ(CurrentStats, longerText);
  EXPECT_EQ(ListOrder().size(), kAddresses + 2u);
}
