/*
 * Performs HTTP GET requests with libcurl. A request is packaged as a deferred task; when it runs,
 * a fresh curl handle is configured from the options and headers, callbacks gather the body and
 * the response headers, and the outcome becomes either a response or an error text. Header names
 * are matched without regard to case. Requests share no curl handle, just the one-time library
 * setup.
 */
#include "http/HTTPClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "http/HostTrust.h"

namespace HTTPClient {
namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void GlobalInit()
{
    static std::once_flag once;
    // curl's global setup has to come before the first handle, and call_once makes concurrent
    // requests wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Body {
    std::vector<char> bytes;
    std::size_t limit = 0;  // 0 = none
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    const std::size_t n = size * count;
    // The stored size stays within limit, so the subtraction cannot wrap. With a limit of 10 and 8
    // bytes held, a chunk of 3 is refused whole.
    if (body->limit != 0 && n > body->limit - body->bytes.size())
        return 0;  // curl ends the transfer with a write error
    body->bytes.insert(body->bytes.end(), data, data + n);
    return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* headers = static_cast<HeaderMap*>(user);
    std::string line(data, size * count);
    const auto colon = line.find(':');
    // A status line such as HTTP/1.1 200 OK and the closing blank line have no colon and are
    // skipped.
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        headers->Set(line.substr(0, colon), value);
    }
    return size * count;
}

Result Perform(const std::string& url, const Options& options, const HeaderMap& headers)
{
    GlobalInit();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        return Result::Error("the HTTP client could not start");
    std::unique_ptr<curl_slist, ListDeleter> list;
    for (const auto& [name, value] : headers.Entries()) {
        curl_slist* next = curl_slist_append(list.get(), (name + ": " + value).c_str());
        if (next == nullptr)
            return Result::Error("out of memory");
        // After the first entry, curl_slist_append returns the head that is already owned, so it
        // is released before reset, which would otherwise free it. When the append fails, the old
        // list is still owned and gets freed.
        list.release();
        list.reset(next);
    }
    Body body;
    body.limit = options.maxContentBytes;
    Response response;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for timeouts, as those act on the process and not on one
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    if (options.requestTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.requestTimeoutMs));
    if (options.connectionTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectionTimeoutMs));
    const std::string caFile = HostTrust::CAFile();
    if (!caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    // curl keeps this pointer without copying the list, so list must live until the transfer is
    // over.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response.headers);
    // Stops early when the server announces too large a body; OnBody covers a length that is not
    // announced.
    if (options.maxContentBytes != 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxContentBytes));
    const CURLcode code = curl_easy_perform(c);
    // An HTTP status such as 404 still counts as a completed transfer, so the caller must look at
    // statusCode.
    if (code != CURLE_OK)
        return Result::Error(curl_easy_strerror(code));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    if (!body.bytes.empty())
        response.content = std::move(body.bytes);
    return Result::Ok(std::move(response));
}

}  // namespace

// Replaces in place, so a name occurs once and a repeated response header keeps its last value.
void HeaderMap::Set(const std::string& name, const std::string& value)
{
    for (auto& entry : entries_)
        if (SameName(entry.first, name)) {
            entry.second = value;
            return;
        }
    entries_.emplace_back(name, value);
}

std::optional<std::string> HeaderMap::Get(const std::string& name) const
{
    for (const auto& entry : entries_)
        if (SameName(entry.first, name))
            return entry.second;
    return std::nullopt;
}

Result Result::Error(std::string text)
{
    Result r;
    r.error_ = std::move(text);
    return r;
}

Result Result::Ok(Response response)
{
    Result r;
    r.response_ = std::move(response);
    return r;
}

// The task holds its own copies of the options and headers, so neither this client nor the
// caller's map has to outlive the call.
Pending Client::Get(const URI& uri, const HeaderMap& headers) const
{
    // Runs when taken, on the taking thread.
    return Pending(std::async(std::launch::deferred, [url = uri.Text(), options = options_, headers] {
        return Perform(url, options, headers);
    }));
}

}  // namespace HTTPClient
