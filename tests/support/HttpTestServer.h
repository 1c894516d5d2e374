#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: scripted answers per path
// (status, headers, body, delay, or closing without an answer), and a record
// of every request received. One thread accepts; each connection is answered
// on a thread of its own, so a delayed answer holds up nobody else.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kxvtest {

struct HttpAnswer {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds delay{0};  // before the answer is sent
    bool closeWithoutAnswer = false;
    // Bytes sent after the body, for as long as the client reads them; the
    // Content-Length counts them unless `lengthless`, where the answer ends
    // when the connection closes.
    std::uint64_t filler = 0;
    bool lengthless = false;
};

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    // The first header of that name (any case); empty when absent.
    std::string Header(const std::string& name) const;
};

class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string Url(const std::string& path) const;
    // The answer for a path (without query); other paths get 404.
    void Answer(const std::string& path, HttpAnswer answer);
    std::vector<HttpRequest> Requests() const;
    // Bytes of bodies and filler sent so far, over every answer.
    std::uint64_t BodyBytesSent() const { return bodyBytesSent_; }

private:
    void AcceptLoop();
    void Serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> bodyBytesSent_{0};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, HttpAnswer> answers_;
    std::vector<HttpRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace kxvtest
