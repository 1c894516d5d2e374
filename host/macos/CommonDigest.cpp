// The low-level SHA-256 calls keep their state in the caller's context, as
// CommonCrypto's do; OpenSSL 3 marks them deprecated but keeps them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "macos/CommonDigest.h"

#include <openssl/sha.h>

#include <new>

static_assert(sizeof(SHA256_CTX) <= sizeof(CC_SHA256_CTX::opaque), "SHA-256 state does not fit");
static_assert(alignof(SHA256_CTX) <= 8, "SHA-256 state needs a larger alignment");

namespace {

SHA256_CTX* State(CC_SHA256_CTX* context) { return reinterpret_cast<SHA256_CTX*>(context->opaque); }

}  // namespace

int CC_SHA256_Init(CC_SHA256_CTX* context)
{
    SHA256_Init(new (context->opaque) SHA256_CTX);
    return 1;
}

int CC_SHA256_Update(CC_SHA256_CTX* context, const void* data, CC_LONG length)
{
    SHA256_Update(State(context), data, length);
    return 1;
}

int CC_SHA256_Final(unsigned char* digest, CC_SHA256_CTX* context)
{
    SHA256_Final(digest, State(context));
    return 1;
}

unsigned char* CC_SHA256(const void* data, CC_LONG length, unsigned char* digest)
{
    SHA256(static_cast<const unsigned char*>(data), length, digest);
    return digest;
}
