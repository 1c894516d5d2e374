#include "xl/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KXV_CRC_FOLD 1
#endif

namespace Xlsx {

namespace {

// zlib's table-driven CRC, for short pieces, the tail and other processors.
uint32_t TableCrc(uint32_t crc, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const auto piece = static_cast<uInt>(size > (1u << 30) ? (1u << 30) : size);
        crc = static_cast<uint32_t>(crc32(crc, data, piece));
        data += piece;
        size -= piece;
    }
    return crc;
}

#ifdef KXV_CRC_FOLD
// Folds `size` bytes (a multiple of 16, at least 64) into the inverted CRC
// register `reg`: four 128-bit lanes folded 64 bytes at a time, then into one
// lane, to 64 and to 32 bits, and a Barrett reduction. The constants are
// powers of x modulo the reflected CRC-32 polynomial 0x104C11DB7.
#define KXV_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

KXV_FOLD_TARGET inline __m128i Load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// `a` moved past the next block: its halves multiplied by their constants in
// `k`, added to `next`.
KXV_FOLD_TARGET inline __m128i FoldInto(__m128i a, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

KXV_FOLD_TARGET uint32_t Fold(uint32_t reg, const unsigned char* p, size_t size)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x2 = Load(p + 16);
    __m128i x3 = Load(p + 32);
    __m128i x4 = Load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        x1 = FoldInto(x1, k1k2, Load(p));
        x2 = FoldInto(x2, k1k2, Load(p + 16));
        x3 = FoldInto(x3, k1k2, Load(p + 32));
        x4 = FoldInto(x4, k1k2, Load(p + 48));
    }
    x1 = FoldInto(x1, k3k4, x2);
    x1 = FoldInto(x1, k3k4, x3);
    x1 = FoldInto(x1, k3k4, x4);
    for (; size >= 16; p += 16, size -= 16)
        x1 = FoldInto(x1, k3k4, Load(p));

    // 128 -> 64 bits.
    __m128i x2r = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
    // 64 -> 32 bits.
    x2r = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2r);
    // Barrett reduction.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool CanFold()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

}  // namespace

uint32_t Crc32(uint32_t crc, const unsigned char* data, size_t size)
{
#ifdef KXV_CRC_FOLD
    if (size >= 64 && CanFold()) {
        const size_t folded = size & ~size_t(15);
        crc = ~Fold(~crc, data, folded);
        data += folded;
        size -= folded;
    }
#endif
    return TableCrc(crc, data, size);
}

}  // namespace Xlsx
