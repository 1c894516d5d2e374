#pragma once
// Stand-in for the Security framework's elliptic-curve public keys and ECDSA
// verification, over OpenSSL's libcrypto. Only what the add-on calls: a P-256
// public key made from its external form, verified with the X9.62 SHA-256
// message algorithm.
#include "macos/CFBase.h"
#include "macos/CFData.h"
#include "macos/CFDictionary.h"
#include "macos/CFNumber.h"

typedef struct __SecKey* SecKeyRef;
typedef CFStringRef SecKeyAlgorithm;

extern const CFStringRef kSecAttrKeyType;
extern const CFStringRef kSecAttrKeyTypeECSECPrimeRandom;
extern const CFStringRef kSecAttrKeyClass;
extern const CFStringRef kSecAttrKeyClassPublic;
extern const CFStringRef kSecAttrKeySizeInBits;
extern const SecKeyAlgorithm kSecKeyAlgorithmECDSASignatureMessageX962SHA256;

CFTypeID SecKeyGetTypeID();
// A public key (one reference) from its external form; null unless the
// attributes say an EC public key of 256 bits and the data is a 65-byte
// uncompressed point (0x04, X, Y) on P-256. On failure `*error` (when not
// null) receives an error object the caller releases.
SecKeyRef SecKeyCreateWithData(CFDataRef keyData, CFDictionaryRef attributes, CFErrorRef* error);
// True only when `signature` (X9.62 DER, strictly encoded) is a valid ECDSA
// signature over SHA-256 of `signedData` under `key` with the one algorithm
// above; any other algorithm fails. Thread-safe.
Boolean SecKeyVerifySignature(SecKeyRef key, SecKeyAlgorithm algorithm, CFDataRef signedData, CFDataRef signature,
                              CFErrorRef* error);
