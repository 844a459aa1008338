// Test data packed as one gzip member, one xz stream or one zstd frame, by
// the libraries the tool reads them with (the builds that read all three).
#ifndef KORVATH_TESTS_PACKED_DATA_H_
#define KORVATH_TESTS_PACKED_DATA_H_

#include <string>

std::string GzipOf(const std::string& data);
std::string XzOf(const std::string& data);
std::string ZstdOf(const std::string& data);

#endif  // KORVATH_TESTS_PACKED_DATA_H_
