#pragma once
// Bounds on what a Word package may unpack to. The archive's directory is
// read and each entry's data is inflated and counted (nothing is written)
// before unzip runs, so sizes that the directory understates are caught
// too: a small file can neither fill the disk nor make the engine read an
// XML part that would exhaust the memory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Pvx::PackageLimits {

// An XML part (a name ending in ".xml" or ".rels") unpacks to at most this.
inline constexpr std::uint64_t kMaxXmlPart = 64ull << 20;
// All entries together unpack to at most this.
inline constexpr std::uint64_t kMaxPackage = 1ull << 30;
// An XML part above kRatioFloor unpacks to at most this many times its
// compressed size.
inline constexpr std::uint64_t kMaxXmlRatio = 200;
inline constexpr std::uint64_t kRatioFloor = 1ull << 20;

// True when the archive is a zip whose entries (only those named in `only`,
// when it is not empty) are stored or deflated, not encrypted, and within
// the bounds above. A damaged or unreadable archive gives false.
bool Acceptable(const std::filesystem::path& archive, const std::vector<std::string>& only = {});

}  // namespace Pvx::PackageLimits
