// The start bytes by which the block marks show where a searched text may
// stand: which bytes of each text, and how the distinct ones share the
// eight groups of the mark tables.
#ifndef KORVATH_SCAN_START_KEYS_H_
#define KORVATH_SCAN_START_KEYS_H_

#include <cstddef>
#include <cstdint>

// The offset of the `bytes` start bytes of a text of `length` bytes, more
// than `bytes`: of the places whose bytes are the rarest in log text, the
// first. The text's last byte is never among them (a CR before a line end
// is changed after the marks are made).
size_t RarestStartOffset(const unsigned char* text, size_t length,
                         size_t bytes);

// Groups for `count` distinct keys, at most kStartKeysMax, of `bytes` bytes
// each (first in the lowest byte): groupOf[i], below eight, for keys[i]. Keys share a group
// only where there are more than eight, and then those that let the
// fewest other byte runs through the nibble tables of their group.
constexpr size_t kStartKeysMax = 32;
void GroupStartKeys(const uint32_t* keys, size_t count, size_t bytes,
                    uint8_t* groupOf);

#endif  // KORVATH_SCAN_START_KEYS_H_
