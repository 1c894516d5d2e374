/*
 * Serves preset answers over TLS on a loopback port that the system picks. The constructor loads
 * the certificate and key, opens the socket and starts a thread in AcceptLoop, which passes each
 * connection to Serve and takes the next when that one is finished. Answer and Requests may be
 * called meanwhile, so the data they share with Serve sits behind mutex_.
 */
#include "app/HttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace HostApp {

namespace {

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}  // namespace

// A failed step returns with running_ still false and no thread started; what was opened stays in
// the members for the destructor to release.
HttpsServer::HttpsServer(const std::string& certificateFile, const std::string& keyFile)
{
    context_ = SSL_CTX_new(TLS_server_method());
    if (context_ == nullptr || SSL_CTX_use_certificate_chain_file(context_, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        ERR_clear_error();
        return;
    }
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        return;
    sockaddr_in addr{};
    // The port stays zero, which asks the system for a free one; getsockname then reads back which
    // it was.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    running_ = true;
    // Started last, because the thread uses the context and socket set up above.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpsServer::~HttpsServer()
{
    // The thread must be joined before the socket and context it uses are released.
    stopping_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
    if (listenFd_ >= 0)
        close(listenFd_);
    if (context_ != nullptr)
        SSL_CTX_free(context_);
}

std::string HttpsServer::Host() const { return "127.0.0.1:" + std::to_string(port_); }

void HttpsServer::Answer(const std::string& path, HttpsAnswer answer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(answer);
}

std::vector<std::string> HttpsServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void HttpsServer::AcceptLoop()
{
    // A client that hangs up makes writes fail here instead of ending the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit bounds how long an idle loop takes to notice stopping_.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept(listenFd_, nullptr, nullptr);
        if (fd >= 0)
            Serve(fd);
    }
}

void HttpsServer::Serve(int fd)
{
    // A silent client must not hold the server for long.
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(context_);
    if (ssl == nullptr) {
        close(fd);
        return;
    }
    // SSL_free does not close a descriptor set this way, so each exit path closes it too.
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        ++failedHandshakes_;
        ERR_clear_error();
        SSL_free(ssl);
        close(fd);
        return;
    }
    std::string data;
    char buffer[4096];
    // Searches all data so far, as the blank line may be split between reads.
    while (data.find("\r\n\r\n") == std::string::npos && data.size() < 65536) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    // In "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4.
    const size_t first = data.find(' ');
    const size_t second = first == std::string::npos ? first : data.find(' ', first + 1);
    const std::string target = second == std::string::npos ? std::string() : data.substr(first + 1, second - first - 1);
    if (target.empty()) {
        // With TLS 1.3 a client that refuses the certificate says so only
        // after the server's side of the handshake is done.
        ++failedHandshakes_;
        ERR_clear_error();
        SSL_free(ssl);
        close(fd);
        return;
    }
    HttpsAnswer answer{404, "not found\n"};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The log keeps the query, while the lookup drops it: "/a?x=1" is answered as "/a". The
        // answer is copied so that sending needs no lock.
        requests_.push_back(target);
        if (auto it = answers_.find(target.substr(0, target.find('?'))); it != answers_.end())
            answer = it->second;
    }
    const std::string reply =
        "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(answer.body.size()) +
        "\r\nConnection: close\r\n\r\n" + answer.body;
    size_t sent = 0;
    while (sent < reply.size()) {
        const int n = SSL_write(ssl, reply.data() + sent, static_cast<int>(reply.size() - sent));
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    SSL_shutdown(ssl);
    // OpenSSL's error queue belongs to the thread, so leftovers would reach the next connection.
    ERR_clear_error();
    SSL_free(ssl);
    close(fd);
}

}  // namespace HostApp
