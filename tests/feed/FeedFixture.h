#pragma once
// Signed feeds for tests: a P-256 key pair made at run time with the openssl
// command line, put in place of the build's feed key, and small builders of
// feed documents and envelopes.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace kxvtest {

class FeedSigner {
public:
    FeedSigner();  // makes the key pair and hands its public key to the add-on

    std::string PublicBase64() const;
    // DER signature over the bytes.
    std::string Sign(const std::string& bytes) const;
    // {"keyId": ..., "feed": base64, "signature": base64} signed over `document`.
    std::string Envelope(const std::string& document, const std::string& keyId = "m1") const;

private:
    TempDir dir_;
    std::string point_;
};

std::string EnvelopeOf(const std::string& keyId, const std::string& document, const std::string& signature);

// "YYYY-MM-DDTHH:MM:SSZ" of a Unix time.
std::string FeedTime(int64_t unixSeconds);

struct EntryParts {
    std::string type = "news";
    std::string text = "{\"ro\": {\"title\": \"Title\"}}";  // the "text" object
    std::string extra;                                      // further members, with a leading comma
};

// One message entry, live from `from` to `until`.
std::string Entry(const std::string& id, int64_t from, int64_t until, const EntryParts& parts = {});
// A feed document of schema 1 with the entries.
std::string Document(int64_t sequence, const std::vector<std::string>& entries);

}  // namespace kxvtest
