/*
 * Builds signed feeds in layers: Entry makes one message, Document joins the entries under a
 * sequence number, and FeedSigner::Envelope signs that text and has EnvelopeOf wrap it. The
 * FeedSigner constructor registers its public key as "m1", so a signer has to exist before one of
 * its envelopes is checked. The free functions share no state, so a test can also pair a document
 * with another key id or signature.
 */
#include "FeedFixture.h"

#include <ctime>

#include <gtest/gtest.h>

#include "app/OpensslTools.h"
#include "core/MessageKeys.h"
#include "seams/TestKeys.h"

namespace kxvtest {

FeedSigner::FeedSigner()
{
    // EXPECT, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(HostApp::Openssl::MakeSigningKey(dir_.Path(), point_));
    Seams::SetTestKeys(Core::MessageKeys::kTestTable, {{"m1", PublicBase64()}});
}

std::string FeedSigner::PublicBase64() const { return HostApp::Openssl::Base64(point_); }

std::string FeedSigner::Sign(const std::string& bytes) const
{
    std::string der;
    EXPECT_TRUE(HostApp::Openssl::Sign(dir_.Path(), bytes, der));
    return der;
}

std::string FeedSigner::Envelope(const std::string& document, const std::string& keyId) const
{
    return EnvelopeOf(keyId, document, Sign(document));
}

std::string EnvelopeOf(const std::string& keyId, const std::string& document, const std::string& signature)
{
    // keyId goes in unescaped, so a caller can pass JSON escapes; base64 keeps the other two free
    // of quotes.
    return "{\"keyId\": \"" + keyId + "\", \"feed\": \"" + HostApp::Openssl::Base64(document) +
           "\", \"signature\": \"" + HostApp::Openssl::Base64(signature) + "\"}";
}

std::string FeedTime(int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string Entry(const std::string& id, int64_t from, int64_t until, const EntryParts& parts)
{
    return "{\"id\": \"" + id + "\", \"type\": \"" + parts.type + "\", \"from\": \"" + FeedTime(from) +
           "\", \"until\": \"" + FeedTime(until) + "\", \"text\": " + parts.text + parts.extra + "}";
}

std::string Document(int64_t sequence, const std::vector<std::string>& entries)
{
    std::string list;
    for (size_t i = 0; i < entries.size(); ++i)
        list += (i ? ", " : "") + entries[i];
    return "{\"schema\": 1, \"kind\": \"kestrix-vantor-messages\", \"sequence\": " + std::to_string(sequence) +
           ", \"messages\": [" + list + "]}";
}

}  // namespace kxvtest
