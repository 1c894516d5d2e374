/*
 * Makes one GET request and folds a failed one into a default HttpResponse, so callers judge the
 * result by its fields.
 */
#include "core/WebGet.h"

#include "core/Version.h"
#include "http/HTTPClient.h"

namespace Core {

std::string UserAgent()
{
    return std::string("KESTRIX-Vantor/") + kAddOnVersionText + " (Archicad " + std::to_string(ArchicadVersion()) +
           "; macOS)";
}

}  // namespace Core

HttpResponse GetURL(const GS::UniString& address, int timeoutMs, std::size_t maxBodyBytes)
{
    HttpResponse out;
    try {
        HTTPClient::Options options;
        options.requestTimeoutMs = timeoutMs;
        options.connectionTimeoutMs = timeoutMs;
        options.followRedirects = false;
        options.maxContentBytes = maxBodyBytes;
        HTTPClient::HeaderMap headers;
        headers.Set("User-Agent", Core::UserAgent());
        HTTPClient::Result result = HTTPClient::Client(options).Get(HTTPClient::URI(address), headers).Take();
        if (result.IsError())
            return out;
        const HTTPClient::Response& response = result.GetResponse();
        // No status is judged here, so the caller must check it before using the body.
        out.status = response.statusCode;
        if (response.content)
            out.body.assign(response.content->begin(), response.content->end());
    } catch (...) {
        // A fresh object, because out may already hold a status when copying the body throws.
        return HttpResponse();
    }
    return out;
}
