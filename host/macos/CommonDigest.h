#pragma once
// Stand-in for CommonCrypto's SHA-256 digest calls, over OpenSSL's libcrypto.
// Same names, sizes and answers as on macOS; the context's inside is the
// stand-in's own.
#include <cstdint>

#define CC_SHA256_DIGEST_LENGTH 32
#define CC_SHA256_BLOCK_BYTES 64

typedef uint32_t CC_LONG;

// Large enough for the library's own state; opaque to callers.
typedef struct CC_SHA256state_st {
    alignas(8) unsigned char opaque[128];
} CC_SHA256_CTX;

// Each returns 1.
int CC_SHA256_Init(CC_SHA256_CTX* context);
int CC_SHA256_Update(CC_SHA256_CTX* context, const void* data, CC_LONG length);
// Writes CC_SHA256_DIGEST_LENGTH bytes to `digest`.
int CC_SHA256_Final(unsigned char* digest, CC_SHA256_CTX* context);
// The digest of `length` bytes in one call; returns `digest`.
unsigned char* CC_SHA256(const void* data, CC_LONG length, unsigned char* digest);
