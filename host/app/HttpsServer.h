#pragma once
// A small HTTPS/1.1 server on 127.0.0.1 standing in for the maker's download
// server in the stand-in run and the tests: fixed answers per path, one
// connection at a time, "Connection: close". A client that refuses the
// certificate simply ends the handshake; the server goes on.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace HostApp {

struct HttpsAnswer {
    int status = 200;
    std::string body;
};

class HttpsServer {
public:
    // The certificate and key as PEM files.
    HttpsServer(const std::string& certificateFile, const std::string& keyFile);
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // False when the certificate or the socket could not be set up.
    bool Running() const { return running_; }
    int Port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string Host() const;
    // The answer for a path (without query); other paths get 404.
    void Answer(const std::string& path, HttpsAnswer answer);
    // Request targets of the connections whose handshake succeeded.
    std::vector<std::string> Requests() const;
    // Connections that ended before a request came (a refused certificate).
    int FailedHandshakes() const { return failedHandshakes_; }

private:
    void AcceptLoop();
    void Serve(int fd);

    SSL_CTX* context_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    bool running_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<int> failedHandshakes_{0};
    mutable std::mutex mutex_;
    std::map<std::string, HttpsAnswer> answers_;
    std::vector<std::string> requests_;
    std::thread acceptor_;
};

}  // namespace HostApp
