// The update check's readers of outside bytes: the release manifest, its
// signed envelope, Base64 and version texts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/UpdateManifest.h"
#include "core/UpdateModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The largest answer the check takes from the server.
    if (size > 4 * 1024 * 1024)
        return 0;
    using namespace Core;
    const std::string text(reinterpret_cast<const char*>(data), size);
    UpdateModel::Manifest manifest;
    if (UpdateCheck::ParseManifest(text, manifest)) {
        (void)UpdateModel::Decide("1.2.0.0", manifest);
        (void)UpdateModel::ValidZipPath(manifest.zipPath, manifest.latest, "mac");
        (void)UpdateModel::IsSha256Hex(manifest.zipSha256);
    }
    UpdateModel::Manifest signedManifest;
    (void)UpdateCheck::CheckSigned(text, 0, signedManifest);
    std::string decoded;
    (void)UpdateModel::Base64Decode(text, decoded);
    std::array<int, 4> parts{};
    (void)UpdateModel::ParseVersion(text, parts);
    const size_t half = size / 2;
    (void)UpdateModel::Compare(text.substr(0, half), text.substr(half));
    return 0;
}
