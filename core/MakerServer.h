#pragma once
// Addresses on the maker's download server. Its scheme and host (with an
// optional port) are a setting: "downloadServer" in "servers.json" in the
// suite's folder, else the server this build was configured with.
#include <string>

namespace Core::MakerServer {

// Scheme and host of the download server, without a trailing "/". A setting
// that is not a plain http or https origin is ignored.
std::string DownloadServer();

// The suite's download folder: DownloadServer() + "/download/vantor/".
std::string DownloadFolder();

}  // namespace Core::MakerServer
