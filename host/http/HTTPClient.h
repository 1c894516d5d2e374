#pragma once
// The host's HTTP client (over libcurl here): one blocking GET at a time per
// call, redirects returned as they are unless asked for, time-outs in ms.
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gs/UniString.h"

namespace HTTPClient {

struct Options {
    int requestTimeoutMs = 0;     // whole request; 0 = none
    int connectionTimeoutMs = 0;  // connection set-up; 0 = the library's default
    bool followRedirects = false;
    // A body longer than this ends the request as an error, holding no more
    // than this many bytes on the way; 0 = no limit.
    std::size_t maxContentBytes = 0;
};

// Header fields; names compare without regard to case.
class HeaderMap {
public:
    void Set(const std::string& name, const std::string& value);
    std::optional<std::string> Get(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

class URI {
public:
    explicit URI(const GS::UniString& text) : text_(text.ToUtf8()) { }
    explicit URI(std::string text) : text_(std::move(text)) { }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

struct Response {
    int statusCode = 0;
    HeaderMap headers;
    std::optional<std::vector<char>> content;  // absent when the answer had no body
};

// Either an error (transport failure, time-out, malformed address) or a response.
class Result {
public:
    static Result Error(std::string text);
    static Result Ok(Response response);
    bool IsError() const { return !response_.has_value(); }
    const std::string& ErrorText() const { return error_; }
    const Response& GetResponse() const { return *response_; }

private:
    std::string error_;
    std::optional<Response> response_;
};

// A request on its way; Take() waits for it and gives its result once.
class Pending {
public:
    explicit Pending(std::future<Result> future) : future_(std::move(future)) { }
    Result Take() { return future_.get(); }

private:
    std::future<Result> future_;
};

class Client {
public:
    explicit Client(Options options) : options_(options) { }
    Pending Get(const URI& uri, const HeaderMap& headers) const;

private:
    Options options_;
};

}  // namespace HTTPClient
