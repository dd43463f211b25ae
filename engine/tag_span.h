// Where an MP3 file's audio data lies between the tags around it: ID3v2 tags in front (with
// their footer), and ID3v1, APE and appended ID3v2 tags at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Reads `count` bytes at `at` into `out`; false when they cannot all be read.
using ByteReader = std::function<bool(std::uint64_t at, unsigned char* out, std::size_t count)>;

// Bytes of audio data in `size` bytes read through `read`: the size less the tags.
std::uint64_t audioDataLength(std::uint64_t size, const ByteReader& read);
