// Builds the bytes of a mailer language file (.lng) for the tests and the
// example tools: messages by number, with knobs for the malformed files the
// reader must survive.
#ifndef KORVATH_TESTS_LNG_BUILDER_H_
#define KORVATH_TESTS_LNG_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kLngSignature[] = "(qz) Language file v0.0.1/a";
inline constexpr size_t kLngHeaderSize = 32;  // up to the index
inline constexpr size_t kLngStringMax = 255;  // a length byte's range

struct LngMessage {
  uint16_t number;
  std::string text;        // at most kLngStringMax bytes are written
  int stringOffset = -1;   // -1: where the text lies; else written as is
  int lengthByte = -1;     // -1: the text's length; else written as is
};

// The header fields and the bytes around the index, each as written.
struct LngLayout {
  int signatureLength = 0x1B;
  std::string signature = kLngSignature;
  int messageCount = -1;    // -1: the number of messages
  int stringAreaSize = -1;  // -1: the size of the string area
  std::string gap;          // bytes between the index and the string area
};

namespace lng_builder_detail {

inline void PutU16(std::string* bytes, int value) {
  bytes->push_back(static_cast<char>(value & 0xFF));
  bytes->push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace lng_builder_detail

// The whole file: header, one index entry per message in the given order,
// the gap, then the string area with the messages' strings in the same
// order (duplicates of a number get strings of their own).
inline std::string BuildLngFile(const std::vector<LngMessage>& messages,
                                const LngLayout& layout = {}) {
  using lng_builder_detail::PutU16;
  std::string area;
  std::vector<int> offsets;
  for (const LngMessage& message : messages) {
    std::string text = message.text.substr(0, kLngStringMax);
    offsets.push_back(static_cast<int>(area.size()) + 1);
    int length = message.lengthByte >= 0 ? message.lengthByte
                                         : static_cast<int>(text.size());
    area.push_back(static_cast<char>(length & 0xFF));
    area += text;
  }
  std::string bytes;
  bytes.push_back(static_cast<char>(layout.signatureLength & 0xFF));
  bytes += layout.signature;
  PutU16(&bytes, layout.messageCount >= 0
                     ? layout.messageCount
                     : static_cast<int>(messages.size()));
  PutU16(&bytes, layout.stringAreaSize >= 0 ? layout.stringAreaSize
                                            : static_cast<int>(area.size()));
  for (size_t i = 0; i < messages.size(); ++i) {
    PutU16(&bytes, messages[i].number);
    PutU16(&bytes, messages[i].stringOffset >= 0 ? messages[i].stringOffset
                                                 : offsets[i]);
  }
  bytes += layout.gap;
  bytes += area;
  return bytes;
}

#endif  // KORVATH_TESTS_LNG_BUILDER_H_
