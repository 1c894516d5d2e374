/*
 * Answers HTTP requests on the loopback address with what a test has set for each path, and keeps
 * the requests for it to read. One thread accepts, and every connection gets its own thread, which
 * reads the head, looks up the answer, sends it and closes. Answers, requests and the list of
 * threads are shared under mutex_. All waits on sockets last at most 50 ms, so each thread soon
 * sees stopping_ and the destructor can join them.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace kxvtest {
namespace {

bool SameName(const std::string& a, const std::string& b)
{
    // Equal lengths are needed first, as the loop uses one index for both strings.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Sends while the client reads and the server is not stopping; the number of
// bytes sent.
std::size_t SendAll(int fd, const std::string& data, const std::atomic<bool>& stopping)
{
    std::size_t sent = 0;
    while (sent < data.size() && !stopping) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        // MSG_NOSIGNAL turns a client that has gone into an error instead of a SIGPIPE, which
        // would end the test process. MSG_DONTWAIT keeps a full buffer from blocking past a stop.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

}  // namespace

std::string HttpRequest::Header(const std::string& name) const
{
    // The first header of that name wins. A missing one gives an empty string, just like one
    // without a value.
    for (const auto& [n, v] : headers)
        if (SameName(n, name))
            return v;
    return std::string();
}

HttpTestServer::HttpTestServer()
{
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname then reads back for Url().
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The destructor does not run for a constructor that throws, so the socket is closed here.
        close(listenFd_);
        throw std::runtime_error("the test server could not listen");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, as the thread uses the listening socket at once.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    {
        // Set under the mutex although it is atomic: otherwise a delayed answer could test it,
        // miss the notification and sleep its full delay.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // The acceptor goes first, since it alone adds to connections_; after that the list can be
    // walked without the lock. Holding the lock here would block the threads being joined.
    acceptor_.join();
    for (std::thread& t : connections_)
        t.join();
    close(listenFd_);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::Answer(const std::string& path, HttpAnswer answer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces an earlier answer for the path. Give it without a query, which is cut off before
    // the lookup.
    answers_[path] = std::move(answer);
}

std::vector<HttpRequest> HttpTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void HttpTestServer::AcceptLoop()
{
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void HttpTestServer::Serve(int fd)
{
    std::string data;
    char buffer[4096];
    // The end of the head may arrive split over several reads, so all the data is searched each
    // time. A request body is not waited for.
    while (data.find("\r\n\r\n") == std::string::npos && !stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    HttpRequest request;
    const auto headEnd = data.find("\r\n\r\n");
    std::size_t pos = data.find("\r\n");
    const std::string first = data.substr(0, pos);
    const auto sp1 = first.find(' ');
    const auto sp2 = first.find(' ', sp1 + 1);
    if (sp1 != std::string::npos && sp2 != std::string::npos) {
        request.method = first.substr(0, sp1);
        request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    // `pos` is the line break before the next header. The last header ends at headEnd, which stops
    // the loop.
    while (pos != std::string::npos && headEnd != std::string::npos && pos < headEnd) {
        const auto next = data.find("\r\n", pos + 2);
        const std::string line = data.substr(pos + 2, next - pos - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        pos = next;
    }

    HttpAnswer answer;
    answer.status = 404;
    answer.reason = "Not Found";
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Recorded before any delay, so a test can see a request whose answer is still held back.
        requests_.push_back(request);
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (auto it = answers_.find(path); it != answers_.end())
            answer = it->second;
        if (answer.delay.count() > 0)
            stopped_.wait_for(lock, answer.delay, [this] { return stopping_.load(); });
    }
    if (!answer.closeWithoutAnswer && !stopping_) {
        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
        for (const auto& [name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        // The filler counts as body. Without a length, the client knows the end only by the
        // closing of the connection.
        if (!answer.lengthless)
            out += "Content-Length: " + std::to_string(answer.body.size() + answer.filler) + "\r\n";
        out += "Connection: close\r\n\r\n";
        const std::size_t head = out.size();
        out += answer.body;
        std::size_t sent = SendAll(fd, out, stopping_);
        // The head is not counted; the comparison keeps the unsigned difference from wrapping when
        // not even the head got out.
        bodyBytesSent_ += sent > head ? sent - head : 0;
        const std::string chunk(65536, 'x');
        // Sent in pieces to avoid building a large body: 100000 bytes go as 65536 and 34464.
        // Skipped if the head or body was cut short.
        for (std::uint64_t left = answer.filler; left > 0 && sent == out.size();) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            const std::size_t filled = SendAll(fd, chunk.substr(0, n), stopping_);
            bodyBytesSent_ += filled;
            if (filled < n)
                break;
            left -= n;
        }
    }
    close(fd);
}

}  // namespace kxvtest
