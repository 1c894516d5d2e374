/*
 * Runs openssl as a child process and exchanges data with it through files in the key's own
 * temporary folder. The constructor leaves key.pem there and Sign reads it again on each call, so
 * the folder has to last as long as the key signs. Envelope then wraps manifest and signature as
 * Base64 in JSON text, and RawSignature unpacks openssl's DER form.
 */
#include "ReleaseSigner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

extern char** environ;

namespace kxvtest {

bool RunProgram(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Base64Encode(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts keep a byte of 0x80 or more from being sign-extended where char is signed,
        // which would spoil the bits above it.
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kAlphabet[(v >> shift) & 63];
    }
    // One byte left gives two characters and "==", two bytes give three and "=".
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (rest == 2)
            v |= uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

SigningKey::SigningKey()
{
    const std::string key = dir_ / "key.pem";
    const std::string pub = dir_ / "pub.der";
    EXPECT_TRUE(RunProgram({"openssl", "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", key}));
    EXPECT_TRUE(RunProgram({"openssl", "ec", "-in", key, "-pubout", "-outform", "DER", "-out", pub}));
    // The SubjectPublicKeyInfo ends in the uncompressed point.
    std::string der = ReadFile(pub);
    EXPECT_GE(der.size(), 65u);
    if (der.size() >= 65)
        point_ = der.substr(der.size() - 65);
}

std::string SigningKey::Sign(const std::string& message) const
{
    const std::string in = dir_ / "message.bin";
    const std::string out = dir_ / "signature.der";
    EXPECT_TRUE(WriteFile(in, message));
    EXPECT_TRUE(RunProgram({"openssl", "dgst", "-sha256", "-sign", dir_ / "key.pem", "-out", out, in}));
    return ReadFile(out);
}

std::string Envelope(const std::string& keyId, const std::string& manifest, const std::string& signature)
{
    // Base64 needs no JSON escaping; keyId is put in as it is, so it must not hold quotes or
    // backslashes.
    return "{\"keyId\": \"" + keyId + "\", \"manifest\": \"" + Base64Encode(manifest) + "\", \"signature\": \"" +
           Base64Encode(signature) + "\"}";
}

std::string RawSignature(const std::string& der)
{
    // SEQUENCE { INTEGER r, INTEGER s }, each integer left-padded to 32 bytes.
    std::string raw;
    // Skips the SEQUENCE tag and its length, one byte here because two P-256 integers take at most
    // 70 bytes.
    size_t pos = 2;
    for (int i = 0; i < 2 && pos + 2 <= der.size(); ++i) {
        size_t len = uint8_t(der[pos + 1]);
        std::string value = der.substr(pos + 2, len);
        // DER puts a zero byte before an integer whose top bit is set: 33 bytes become 32 again.
        while (value.size() > 32 && value[0] == '\0')
            value.erase(0, 1);
        raw += std::string(32 - value.size(), '\0') + value;
        pos += 2 + len;
    }
    return raw;
}

}  // namespace kxvtest
