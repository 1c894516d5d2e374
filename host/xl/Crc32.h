#pragma once
// CRC-32 as zip entries carry it (the same value as zlib's crc32), folded
// sixteen bytes at a time with carry-less multiplication where the processor
// has it: checking an inflated part then costs a fraction of inflating it.
#include <cstddef>
#include <cstdint>

namespace Xlsx {

// The CRC of `size` bytes at `data` continuing `crc` (0 to start).
uint32_t Crc32(uint32_t crc, const unsigned char* data, size_t size);

}  // namespace Xlsx
