/*
 * Tests how an update manifest is read at two levels: ParseManifest takes the bare JSON text, and
 * CheckSigned takes an envelope that carries the same text in base64 with a key id and a
 * signature. ManifestText builds the good manifest that tests of both levels start from, and the
 * SignedEnvelope fixture wraps and signs it. ParseManifest answers with a bool; CheckSigned
 * answers with the reason for a refusal, where an empty string means accepted. Refusal cases also
 * look at the Manifest record afterwards, because a refused text must not change it. The last test
 * checks the form of the keys that signatures are matched against.
 */
#include <gtest/gtest.h>

#include "ReleaseSigner.h"
#include "core/UpdateKeys.h"
#include "core/UpdateManifest.h"
#include "seams/TestKeys.h"

namespace {

using Core::UpdateCheck::CheckSigned;
using Core::UpdateCheck::ParseManifest;
using Core::UpdateModel::Manifest;

// Both have the length and lowercase digits of a SHA-256 in hex, so they pass the format rule. The
// letters differ so that a mix-up of the zip's hash and the binary's hash fails the comparisons.
const std::string kZipSha(64, 'a');
const std::string kBinarySha(64, 'b');

// A complete manifest for version 1.3.0.0; `macOS` replaces the platform entry.
std::string ManifestText(const std::string& sequence = "5", const std::string& macOS = "")
{
    // The default entry gives Archicad 29 a path only, and Archicad 30 a path, hash and size. A
    // replacement passed in `macOS` is inserted as it stands, so it must be a complete JSON value
    // with its own braces.
    std::string platform =
        macOS.empty()
            ? "{\"zip\": \"releases/1.3.0.0/KESTRIX-Vantor-1.3.0.0-macOS.zip\", \"size\": 1234, \"sha256\": \"" +
                  kZipSha +
                  "\", \"archicad\": {\"29\": {\"path\": "
                  "\"KESTRIX-Vantor-1.3.0.0-macOS/Archicad 29/KESTRIX-Vantor.bundle\"}, \"30\": {\"path\": "
                  "\"KESTRIX-Vantor-1.3.0.0-macOS/Archicad 30/KESTRIX-Vantor.bundle\", \"binarySha256\": \"" +
                  kBinarySha + "\", \"binarySize\": 4096}}}"
            : macOS;
    std::string text = "{\"schema\": 1, \"latest\": \"1.3.0.0\", \"withdrawn\": [\"1.1.0.0\"], ";
    // An empty `sequence` leaves the member out altogether. Other text goes in without quotes, so
    // "-2" becomes a JSON number and not a string.
    if (!sequence.empty())
        text += "\"sequence\": " + sequence + ", ";
    return text + "\"platforms\": {\"macOS\": " + platform + "}}";
}

TEST(UpdateManifest, ParsesEveryFieldOfAFullManifest)
{
    Manifest m;
    ASSERT_TRUE(ParseManifest(ManifestText(), m));
    EXPECT_EQ(m.latest, "1.3.0.0");
    EXPECT_EQ(m.withdrawn, std::vector<std::string>{"1.1.0.0"});
    EXPECT_TRUE(m.platformListed);
    EXPECT_EQ(m.sequence, 5);
    EXPECT_EQ(m.zipPath, "releases/1.3.0.0/KESTRIX-Vantor-1.3.0.0-macOS.zip");
    EXPECT_EQ(m.zipSize, 1234);
    EXPECT_EQ(m.zipSha256, kZipSha);
    // These three fields repeat the entry named "30". Since "29" comes first in the text, a reader
    // that simply took the first entry would fail here.
    EXPECT_EQ(m.bundlePath, "KESTRIX-Vantor-1.3.0.0-macOS/Archicad 30/KESTRIX-Vantor.bundle");
    EXPECT_EQ(m.binarySha256, kBinarySha);
    EXPECT_EQ(m.binarySize, 4096);
    // The entry for 29 is kept although it has neither hash nor size; leaving those out does not
    // drop a bundle from the map.
    ASSERT_EQ(m.bundles.size(), 2u);
    EXPECT_EQ(m.bundles.at(29).path, "KESTRIX-Vantor-1.3.0.0-macOS/Archicad 29/KESTRIX-Vantor.bundle");
    EXPECT_EQ(m.bundles.at(30).binarySize, 4096);
}

TEST(UpdateManifest, RefusesAnythingButASchemaOneObjectAndLeavesTheRecord)
{
    // The schema must be written as the integer 1: the forms 1.0 and 1e0 have the same value and
    // are still refused, as is the string "1". A second value after the object refuses the whole
    // text.
    const char* refused[] = {
        "",
        "[]",
        "not json",
        "{\"schema\": 1} {}",
        "{\"schema\": 1.0}",
        "{\"schema\": \"1\"}",
        "{\"schema\": 2}",
        "{\"latest\": \"1.3.0.0\"}",
        "{\"schema\": 1e0}",
    };
    for (const char* text : refused) {
        Manifest m;
        // A marker that would be lost if a failing parse had already cleared or partly filled the
        // record.
        m.latest = "kept";
        EXPECT_FALSE(ParseManifest(text, m)) << text;
        EXPECT_EQ(m.latest, "kept") << text;
    }
    Manifest m;
    // The opposite of the refused cases: a successful parse starts the record afresh. If it did
    // not, the sequence 9 of an earlier manifest would pass for that of a manifest which has none.
    m.latest = "stale";
    m.sequence = 9;
    EXPECT_TRUE(ParseManifest(" {\"schema\": 1}\n", m));
    EXPECT_EQ(m.latest, "");
    EXPECT_EQ(m.sequence, 0);
}

TEST(UpdateManifest, MembersOfTheWrongTypeCountAsAbsent)
{
    // The same record is used through the whole test, so each accepted text also has to clear what
    // the one before it left.
    Manifest m;
    // A number counts only when written as an integer: 5.0 and 1e3 are whole in value but read as
    // absent, which leaves 0. A wrong member costs only itself; the parse still succeeds.
    ASSERT_TRUE(ParseManifest("{\"schema\": 1, \"latest\": 13, \"withdrawn\": [\"1.0.0.0\", 2, null, \"1.1.0.0\"], "
                              "\"sequence\": 5.0, \"platforms\": {\"macOS\": {\"zip\": \"z\", \"size\": 1e3, "
                              "\"sha256\": 5, \"archicad\": []}}}",
                              m));
    EXPECT_EQ(m.latest, "");
    // Elements that are not strings drop out one by one, and the others keep their order.
    EXPECT_EQ(m.withdrawn, (std::vector<std::string>{"1.0.0.0", "1.1.0.0"}));
    EXPECT_EQ(m.sequence, 0);
    // A string in "zip" is enough to list the platform, even though size, hash and bundles beside
    // it are unusable.
    EXPECT_TRUE(m.platformListed);
    EXPECT_EQ(m.zipSize, 0);
    EXPECT_EQ(m.zipSha256, "");
    EXPECT_TRUE(m.bundles.empty());

    // One more than INT64_MAX. It must read as absent, because a wrapped or clamped value would be
    // compared with later sequences as if it were real.
    ASSERT_TRUE(ParseManifest("{\"schema\": 1, \"sequence\": 9223372036854775808}", m));
    EXPECT_EQ(m.sequence, 0);
    // Beyond a double's range: absent, and the rest of the manifest still counts.
    ASSERT_TRUE(ParseManifest("{\"schema\": 1, \"latest\": \"1.3.0.0\", \"sequence\": 1e400, \"platforms\": "
                              "{\"macOS\": {\"zip\": \"z\", \"size\": " +
                                  std::string(10001, '7') + "}}}",
                              m));
    EXPECT_EQ(m.latest, "1.3.0.0");
    EXPECT_EQ(m.sequence, 0);
    EXPECT_EQ(m.zipSize, 0);
    // The explicit length matters: 13 characters of valid object, a NUL and a brace make 15. Built
    // without it, the string would end at the NUL and the text would be accepted.
    EXPECT_FALSE(ParseManifest(std::string("{\"schema\": 1}\0{", 15), m));
    ASSERT_TRUE(ParseManifest("{\"schema\": 1, \"sequence\": 9223372036854775807}", m));
    EXPECT_EQ(m.sequence, INT64_MAX);

    // Four ways to have no macOS entry: another platform only, a zip that is not a string, an
    // entry that is not an object, and a list in place of the platforms object. The second row has
    // size 3, which must not reach the record without a usable zip.
    const char* unlisted[] = {
        "{\"schema\": 1, \"platforms\": {\"Windows\": {\"zip\": \"z\"}}}",
        "{\"schema\": 1, \"platforms\": {\"macOS\": {\"zip\": 5, \"size\": 3}}}",
        "{\"schema\": 1, \"platforms\": {\"macOS\": \"z\"}}",
        "{\"schema\": 1, \"platforms\": [{\"macOS\": {\"zip\": \"z\"}}]}",
    };
    for (const char* text : unlisted) {
        ASSERT_TRUE(ParseManifest(text, m)) << text;
        EXPECT_FALSE(m.platformListed) << text;
        EXPECT_EQ(m.zipSize, 0) << text;
    }
}

TEST(UpdateManifest, ArchicadMemberNamesReadAsLeadingDigits)
{
    Manifest m;
    // The name gives the number: "030" reads as 30, " 28x" as 28 and "+27" as 27. The names "0",
    // "-1" and "word" give no positive number and are left out, and "29" is left out because its
    // value is not an object. Three bundles remain.
    ASSERT_TRUE(ParseManifest("{\"schema\": 1, \"platforms\": {\"macOS\": {\"zip\": \"z\", \"archicad\": {"
                              "\"030\": {\"path\": \"a\"}, \"0\": {\"path\": \"b\"}, \"-1\": {\"path\": \"c\"}, "
                              "\"word\": {\"path\": \"d\"}, \" 28x\": {\"path\": \"e\"}, \"+27\": {\"path\": \"f\"}, "
                              "\"29\": \"not an object\"}}}}",
                              m));
    ASSERT_EQ(m.bundles.size(), 3u);
    EXPECT_EQ(m.bundles.at(30).path, "a");
    EXPECT_EQ(m.bundles.at(28).path, "e");
    EXPECT_EQ(m.bundles.at(27).path, "f");
    EXPECT_EQ(m.bundlePath, "");  // only a member named exactly "30" fills the own entry
}

// Gives each test two keys of its own under the ids r1 and r2. SetUp runs before every test body,
// so the table holds the public halves of the very keys that Signed uses.
class SignedEnvelope : public testing::Test {
protected:
    void SetUp() override
    {
        Seams::SetTestKeys(Core::UpdateKeys::kTestTable,
                           {{"r1", first_.PublicBase64()}, {"r2", second_.PublicBase64()}});
    }

    // Any id other than "r2" is signed with first_. The signature is made over the manifest text
    // itself, not over its base64 form in the envelope.
    std::string Signed(const std::string& manifest, const std::string& keyId = "r1") const
    {
        return kxvtest::Envelope(keyId, manifest, (keyId == "r2" ? second_ : first_).Sign(manifest));
    }

    kxvtest::SigningKey first_, second_;
};

TEST_F(SignedEnvelope, AcceptsEitherKeyAndFillsTheRecord)
{
    // The highest sequence already seen is 5 and the manifest has 5 too: an equal sequence is
    // accepted, so the same manifest can be read again.
    for (const char* keyId : {"r1", "r2"}) {
        Manifest m;
        EXPECT_EQ(CheckSigned(Signed(ManifestText(), keyId), 5, m), "") << keyId;
        EXPECT_EQ(m.sequence, 5);
        EXPECT_EQ(m.bundlePath, "KESTRIX-Vantor-1.3.0.0-macOS/Archicad 30/KESTRIX-Vantor.bundle");
    }
    // White space around the envelope's members does not matter: the signature covers the payload.
    std::string spread = Signed(ManifestText());
    // Position 1 is just behind the opening brace, outside the encoded manifest.
    spread.insert(1, "\n\t ");
    Manifest m;
    EXPECT_EQ(CheckSigned(spread, 0, m), "");
}

TEST_F(SignedEnvelope, RefusesInTheGivenOrderWithItsReason)
{
    const std::string manifest = ManifestText();
    const std::string b64 = kxvtest::Base64Encode(manifest);
    const std::string sig = kxvtest::Base64Encode(first_.Sign(manifest));
    auto envelope = [&](const std::string& members) { return "{" + members + "}"; };
    // Signed with a key that is in the table, but under the other key's id. It must fail, which
    // shows that keyId selects the one key to try.
    const std::string wrongKeySigned = kxvtest::Envelope("r1", manifest, second_.Sign(manifest));
    std::string flipped = manifest;
    // Turns the size 1234 into 2234. The text stays valid JSON of the same length, so only the
    // signature can tell the difference.
    flipped[flipped.find("1234")] = '2';
    const std::string tampered = kxvtest::Envelope("r1", flipped, first_.Sign(manifest));

    struct Case {
        std::string envelope;
        std::string reason;
    };
    // The rows follow the order of the checks, and some carry a later defect as well: the row with
    // the unknown id r9 lacks a signature and reports that first. Ids match exactly, without
    // folding case or trimming spaces. The "\\n" inside the base64 is a JSON escape, so the
    // decoder meets a real line break. In the last two rows a line break in the id is reported as
    // "?", and an id of 5000000 characters is cut to 200 plus an ellipsis.
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[1]", "not JSON"},
        {envelope("\"keyId\": 1, \"manifest\": \"" + b64 + "\", \"signature\": \"" + sig + "\""), "no keyId"},
        {envelope("\"keyId\": \"r1\", \"signature\": \"" + sig + "\""), "no manifest"},
        {envelope("\"keyId\": \"r9\", \"manifest\": \"" + b64 + "\""), "no signature"},
        {envelope("\"keyId\": \"r3\", \"manifest\": \"" + b64 + "\", \"signature\": \"" + sig + "\""),
         "key \"r3\" is not one of this build's keys"},
        {envelope("\"keyId\": \"R1\", \"manifest\": \"" + b64 + "\", \"signature\": \"" + sig + "\""),
         "key \"R1\" is not one of this build's keys"},
        {envelope("\"keyId\": \"r1 \", \"manifest\": \"" + b64 + "\", \"signature\": \"" + sig + "\""),
         "key \"r1 \" is not one of this build's keys"},
        {envelope("\"keyId\": \"r1\", \"manifest\": \"" + b64.substr(0, 8) + "\\n" + b64.substr(8) +
                  "\", \"signature\": \"" + sig + "\""),
         "manifest or signature is not base64"},
        {envelope("\"keyId\": \"r1\", \"manifest\": \"" + b64 + "\", \"signature\": \"" + sig + "=\""),
         "manifest or signature is not base64"},
        {wrongKeySigned, "the signature does not match (key r1)"},
        {tampered, "the signature does not match (key r1)"},
        {kxvtest::Envelope("r1", manifest, kxvtest::RawSignature(first_.Sign(manifest))),
         "the signature does not match (key r1)"},
        // A key id from the network reaches the log as one short line.
        {envelope("\"keyId\": \"r\\n2026-01-01 [AC30] forged\", \"manifest\": \"" + b64 + "\", \"signature\": \"" +
                  sig + "\""),
         "key \"r?2026-01-01 [AC30] forged\" is not one of this build's keys"},
        {envelope("\"keyId\": \"" + std::string(5000000, 'k') + "\", \"manifest\": \"" + b64 + "\", \"signature\": \"" +
                  sig + "\""),
         "key \"" + std::string(200, 'k') + "\xE2\x80\xA6\" is not one of this build's keys"},
    };
    for (const Case& c : cases) {
        Manifest m;
        m.latest = "kept";
        // The envelope is cut for the failure message because one of them is millions of
        // characters long.
        EXPECT_EQ(CheckSigned(c.envelope, 0, m), c.reason) << c.envelope.substr(0, 300);
        EXPECT_EQ(m.latest, "kept");
    }
}

TEST_F(SignedEnvelope, RefusesSignedDocumentsThatBreakTheManifestRules)
{
    const std::string zip = "\"zip\": \"releases/1.3.0.0/KESTRIX-Vantor-1.3.0.0-macOS.zip\"";
    // The text ends with two braces, closing the "30" entry and the archicad object; each user
    // adds the one that closes the platform entry. The last case cuts it before 4096 and appends
    // "0}}}" to get a binarySize of 0.
    const std::string own = "\"archicad\": {\"30\": {\"path\": "
                            "\"KESTRIX-Vantor-1.3.0.0-macOS/Archicad 30/KESTRIX-Vantor.bundle\", \"binarySha256\": \"" +
                            kBinarySha + "\", \"binarySize\": 4096}}";
    const std::string sha = "\"sha256\": \"" + kZipSha + "\"";
    struct Case {
        std::string manifest;
        int64_t highestSeen;
        std::string reason;
    };
    const Case cases[] = {
        {"{\"schema\": 2, \"sequence\": 5}", 0, "the signed manifest is not schema 1"},
        {"{\"sequence\": 5}", 0, "the signed manifest is not schema 1"},
        {ManifestText(""), 3, "an older manifest (sequence 0, already seen 3)"},
        {ManifestText("4"), 5, "an older manifest (sequence 4, already seen 5)"},
        {ManifestText("-2"), 0, "an older manifest (sequence -2, already seen 0)"},
        {ManifestText("5", "{" + zip + ", \"size\": 1234, \"sha256\": \"" + std::string(64, 'A') + "\", " + own + "}"),
         0, "its macOS zip entry is not usable"},
        {ManifestText("5", "{" + zip + ", \"size\": 0, " + sha + ", " + own + "}"), 0,
         "its macOS zip entry is not usable"},
        {ManifestText("5", "{\"zip\": \"releases/1.2.0.0/KESTRIX-Vantor-1.2.0.0-macOS.zip\", \"size\": 1, " + sha +
                               ", " + own + "}"),
         0, "its macOS zip entry is not usable"},
        {ManifestText("5", "{" + zip + ", \"size\": 1, " + sha + ", \"archicad\": {\"29\": {}}}"), 0,
         "it has no bundle for Archicad 30"},
        {ManifestText("5", "{" + zip + ", \"size\": 1, " + sha +
                               ", \"archicad\": {\"30\": {\"path\": "
                               "\"KESTRIX-Vantor-1.3.0.0-macOS/Archicad 29/KESTRIX-Vantor.bundle\", "
                               "\"binarySha256\": \"" +
                               kBinarySha + "\", \"binarySize\": 4096}}}"),
         0, "it has no bundle for Archicad 30"},
        {ManifestText("5", "{" + zip + ", \"size\": 1, " + sha + ", " + own.substr(0, own.find("4096")) + "0}}}"), 0,
         "it has no bundle for Archicad 30"},
    };
    for (const Case& c : cases) {
        Manifest m;
        EXPECT_EQ(CheckSigned(Signed(c.manifest), c.highestSeen, m), c.reason) << c.manifest;
        // Rows with sequence 5 must not leave it behind, although their signature was good.
        EXPECT_EQ(m.sequence, 0);
    }
}

TEST_F(SignedEnvelope, AcceptsManifestsWithoutAMacOSReleaseOrNewestVersion)
{
    // With no usable macOS zip, or no newest version, there is nothing to install, so the zip and
    // bundle rules do not apply. That is why even the path "anything" passes in the last row.
    const std::string cases[] = {
        "{\"schema\": 1, \"sequence\": 2, \"latest\": \"1.3.0.0\"}",
        "{\"schema\": 1, \"sequence\": 2, \"latest\": \"1.3.0.0\", \"platforms\": {\"macOS\": {\"zip\": 1}}}",
        "{\"schema\": 1, \"sequence\": 2, \"platforms\": {\"macOS\": {\"zip\": \"anything\"}}}",
    };
    for (const std::string& manifest : cases) {
        Manifest m;
        EXPECT_EQ(CheckSigned(Signed(manifest), 2, m), "") << manifest;
        EXPECT_EQ(m.sequence, 2);
        EXPECT_EQ(m.zipSize, 0);
    }
}

TEST(UpdateKeys, BuiltInTableHoldsTwoPublicPoints)
{
    for (const char* id : {"r1", "r2"}) {
        const std::string* text = Core::UpdateKeys::Find(id);
        ASSERT_NE(text, nullptr) << id;
        std::string point;
        // 65 bytes fill 21 groups of three with two bytes left over, which makes 22 groups of four
        // characters: 88, the last one padding.
        EXPECT_EQ(text->size(), 88u);
        ASSERT_TRUE(Core::UpdateModel::Base64Decode(*text, point));
        ASSERT_EQ(point.size(), 65u);
        // The leading byte of an uncompressed curve point; the two 32-byte coordinates follow it.
        EXPECT_EQ(point[0], 0x04);
    }
    // An unknown id gives a null pointer, and "R1" shows that the lookup respects case.
    EXPECT_EQ(Core::UpdateKeys::Find("r3"), nullptr);
    EXPECT_EQ(Core::UpdateKeys::Find("R1"), nullptr);
}

}  // namespace
