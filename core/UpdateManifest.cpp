/*
 * Turns release documents from JSON into a manifest record and decides whether a signed one may be
 * accepted. CheckSigned unwraps the envelope, finds the key, verifies the signature over the
 * decoded bytes, and only then hands those same bytes to ParseManifest. ParseManifest is lenient
 * about everything but the schema, leaving absent or mistyped members at their defaults. The
 * strict tests of sequence, paths, sizes and hashes therefore sit in CheckSigned, and a direct
 * caller of ParseManifest does not get them.
 */
#include "core/UpdateManifest.h"

#include <cctype>
#include <climits>

#include <rapidjson/document.h>

#include "core/EventLog.h"
#include "core/JsonMember.h"
#include "core/JsonParse.h"
#include "core/UpdateKeys.h"
#include "core/UpdateSignature.h"
#include "core/Version.h"

namespace Core::UpdateCheck {

namespace {

using Value = rapidjson::Value;

// Both the member looked up under "platforms" and a part of the paths that CheckSigned expects.
constexpr const char* kPlatform = "macOS";

// Members of the wrong JSON type count as absent.
void TakeString(const Value& object, const char* name, std::string& field)
{
    // When the member is absent the field keeps its earlier value, so callers pass freshly reset
    // records.
    const Value* value = JsonMember(object, name);
    if (value && value->IsString())
        field.assign(value->GetString(), value->GetStringLength());
}

// Only a JSON integer within the signed 64-bit range counts.
void TakeInt64(const Value& object, const char* name, int64_t& field)
{
    const Value* value = JsonMember(object, name);
    if (value && value->IsInt64())
        field = value->GetInt64();
}

// The object test comes first because the readers look up members by name, which needs a JSON
// object.
bool ParseObject(const std::string& text, rapidjson::Document& doc) { return ParseJson(text, doc) && doc.IsObject(); }

// A member name of "archicad" read as the C library's text-to-integer
// conversion reads it: blanks, one sign, the leading digits; the rest ignored.
int ArchicadNumber(const std::string& name)
{
    // For example, " 29x" gives 29, "-5" gives -5, and "abc" gives 0, which ReadPlatform then
    // skips.
    size_t i = 0;
    while (i < name.size() && std::isspace(static_cast<unsigned char>(name[i])))
        ++i;
    bool negative = false;
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) {
        negative = name[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        // Value is at most INT_MAX before this step, so ten times it plus a digit fits in a long
        // long.
        value = value * 10 + (name[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX;  // saturate instead of overflowing
    }
    return negative ? -static_cast<int>(value) : static_cast<int>(value);
}

void ReadBundle(const Value& object, UpdateModel::BundleEntry& entry)
{
    TakeString(object, "path", entry.path);
    TakeString(object, "binarySha256", entry.binarySha256);
    TakeInt64(object, "binarySize", entry.binarySize);
}

void ReadPlatform(const Value& platform, UpdateModel::Manifest& manifest)
{
    const Value* zip = platform.IsObject() ? JsonMember(platform, "zip") : nullptr;
    // The platform counts as listed when "zip" is a string, even an empty one; whether the path is
    // usable is left to CheckSigned.
    manifest.platformListed = zip && zip->IsString();
    if (!manifest.platformListed)
        return;
    TakeString(platform, "zip", manifest.zipPath);
    TakeInt64(platform, "size", manifest.zipSize);
    TakeString(platform, "sha256", manifest.zipSha256);

    const Value* archicad = JsonMember(platform, "archicad");
    if (!archicad || !archicad->IsObject())
        return;
    for (auto it = archicad->MemberBegin(); it != archicad->MemberEnd(); ++it) {
        int number = ArchicadNumber(std::string(it->name.GetString(), it->name.GetStringLength()));
        if (number <= 0 || !it->value.IsObject())
            continue;
        UpdateModel::BundleEntry entry;
        ReadBundle(it->value, entry);
        // Names that read as the same number, such as "29" and " 29", share one slot, and the
        // later one wins.
        manifest.bundles[number] = entry;
    }
    // Our own entry is found by its exact name, not through ArchicadNumber. A name with a leading
    // zero would fill the map above but leave the bundle fields here empty, and CheckSigned would
    // refuse the manifest.
    const Value* own = JsonMember(*archicad, std::to_string(kArchicadMajorVersion).c_str());
    if (own && own->IsObject()) {
        UpdateModel::BundleEntry entry;
        ReadBundle(*own, entry);
        manifest.bundlePath = entry.path;
        manifest.binarySha256 = entry.binarySha256;
        manifest.binarySize = entry.binarySize;
    }
}

}  // namespace

bool ParseManifest(const std::string& text, UpdateModel::Manifest& manifest)
{
    rapidjson::Document doc;
    if (!ParseObject(text, doc))
        return false;
    const Value* schema = JsonMember(doc, "schema");
    // A schema written as 1.0 is refused too, since it is not a JSON integer. Returning before the
    // reset below keeps the caller's record intact.
    if (!schema || !schema->IsInt64() || schema->GetInt64() != 1)
        return false;

    manifest = UpdateModel::Manifest();
    TakeString(doc, "latest", manifest.latest);
    const Value* withdrawn = JsonMember(doc, "withdrawn");
    if (withdrawn && withdrawn->IsArray()) {
        for (const Value& entry : withdrawn->GetArray()) {
            // Entries that are not strings are passed over without rejecting the document.
            if (entry.IsString())
                manifest.withdrawn.emplace_back(entry.GetString(), entry.GetStringLength());
        }
    }
    TakeInt64(doc, "sequence", manifest.sequence);
    const Value* platforms = JsonMember(doc, "platforms");
    if (platforms && platforms->IsObject()) {
        const Value* platform = JsonMember(*platforms, kPlatform);
        if (platform)
            ReadPlatform(*platform, manifest);
    }
    return true;
}

std::string CheckSigned(const std::string& envelope, int64_t highestSeen, UpdateModel::Manifest& manifest)
{
    rapidjson::Document doc;
    if (!ParseObject(envelope, doc))
        return "not JSON";
    std::string keyId, payload, signature;
    // Stops at the first missing member and names it, for example "no keyId".
    for (auto [name, field] :
         {std::pair{"keyId", &keyId}, std::pair{"manifest", &payload}, std::pair{"signature", &signature}}) {
        const Value* value = JsonMember(doc, name);
        if (!value || !value->IsString())
            return std::string("no ") + name;
        field->assign(value->GetString(), value->GetStringLength());
    }

    const std::string* keyText = UpdateKeys::Find(keyId);
    std::string key;
    // An uncompressed P-256 point is one prefix byte plus two 32-byte coordinates, so 65 bytes.
    // The id comes from the still unverified envelope, hence the quoting in the message.
    if (!keyText || !UpdateModel::Base64Decode(*keyText, key) || key.size() != 65)
        return "key \"" + LogQuote(keyId) + "\" is not one of this build's keys";

    std::string document, signatureBytes;
    if (!UpdateModel::Base64Decode(payload, document) || !UpdateModel::Base64Decode(signature, signatureBytes))
        return "manifest or signature is not base64";
    if (!UpdateSignature::VerifyP256(key, document, signatureBytes))
        return "the signature does not match (key " + LogQuote(keyId) + ")";

    // Parsing into a local record means the refusals below leave the caller's manifest untouched.
    UpdateModel::Manifest parsed;
    if (!ParseManifest(document, parsed))
        return "the signed manifest is not schema 1";
    // With 7 as the highest seen, 7 and 8 pass and 6 is refused, so the same manifest can be
    // fetched repeatedly. Recording the new highest value is up to the caller.
    if (!UpdateModel::SequenceAcceptable(highestSeen, parsed.sequence)) {
        return "an older manifest (sequence " + std::to_string(parsed.sequence) + ", already seen " +
               std::to_string(highestSeen) + ")";
    }
    // A manifest that lists no zip for this platform, or names no latest release, is still
    // accepted, and its withdrawn list still counts. Otherwise both the zip and this host
    // version's bundle must be fully described.
    if (parsed.platformListed && !parsed.latest.empty()) {
        if (!UpdateModel::ValidZipPath(parsed.zipPath, parsed.latest, kPlatform) || parsed.zipSize <= 0 ||
            !UpdateModel::IsSha256Hex(parsed.zipSha256))
            return std::string("its ") + kPlatform + " zip entry is not usable";
        if (!UpdateModel::ValidBundlePath(parsed.bundlePath, parsed.latest, kPlatform, kArchicadMajorVersion) ||
            !UpdateModel::IsSha256Hex(parsed.binarySha256) || parsed.binarySize <= 0)
            return "it has no bundle for Archicad " + std::to_string(kArchicadMajorVersion);
    }
    manifest = std::move(parsed);
    return "";
}

}  // namespace Core::UpdateCheck
