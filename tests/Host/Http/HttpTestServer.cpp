/*
 * Accepts loopback connections on one thread and gives each a thread of its own, which reads a
 * single request, records it, finds the handler for its path and lets that write the reply.
 * Routes, gates, recorded requests, connection threads and the stop flag are shared under the
 * server's mutex. That mutex is released before a handler runs, so a handler may call back into
 * the server or block on a gate. A route has to be set before its request arrives, or the client
 * gets the 404.
 */
#include "HttpTestServer.h"

#include "../LoopbackAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace test {

namespace {

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    // Text of blanks alone has to be caught first, as substr would throw on npos. For " 12 " first
    // is 1 and last is 2, which yields "12".
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads one request (head and a Content-Length body); false when the peer
// closed or sent something unreadable.
bool ReadRequest(int socket, HttpTestRequest* request)
{
    std::string data;
    char piece[4096];
    size_t headEnd;
    // The head can arrive in several pieces. Searching all the data gathered so far also finds a
    // blank line split between two of them.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t got = recv(socket, piece, sizeof piece, 0);
        if (got <= 0)
            return false;
        data.append(piece, static_cast<size_t>(got));
    }
    std::string head = data.substr(0, headEnd);
    // The last piece may already hold the start of the body, which begins after the four bytes of
    // the blank line.
    std::string body = data.substr(headEnd + 4);

    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t space1 = requestLine.find(' ');
    size_t space2 = requestLine.rfind(' ');
    // "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, so the target is the 6 characters from 4.
    // A line with one space finds the same one twice and is refused.
    if (space1 == std::string::npos || space2 == space1)
        return false;
    request->method = requestLine.substr(0, space1);
    request->target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request->version = requestLine.substr(space2 + 1);
    size_t start = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        // The head was cut before its final line break, so the last header ends at the end of the
        // text.
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request->headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        start = end + 2;
    }
    // Without the header the text is empty and strtoul gives 0, so no body is awaited.
    size_t length = static_cast<size_t>(std::strtoul(request->Header("Content-Length").c_str(), nullptr, 10));
    while (body.size() < length) {
        ssize_t got = recv(socket, piece, sizeof piece, 0);
        if (got <= 0)
            return false;
        body.append(piece, static_cast<size_t>(got));
    }
    request->body = body.substr(0, length);
    return true;
}

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

std::string HttpTestRequest::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

// Tells a header sent with an empty value from one not sent; Header() returns an empty string for
// both.
bool HttpTestRequest::Has(const std::string& name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

void HttpTestGate::Release(int count)
{
    std::lock_guard lock(m_mutex);
    // Permits add up while nobody waits, so a release that comes before the wait is not lost.
    m_permits += count;
    m_changed.notify_all();
}

bool HttpTestGate::Wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, limit, [this] { return m_shut || m_permits > 0; }))
        return false;
    // Shutting wins over permits still left, and none is used up.
    if (m_shut)
        return false;
    m_permits--;
    return true;
}

void HttpTestGate::Shut()
{
    std::lock_guard lock(m_mutex);
    m_shut = true;
    m_changed.notify_all();
}

bool HttpTestConnection::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE, which would by default end the test program.
        ssize_t done = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done <= 0)
            return false;
        sent += static_cast<size_t>(done);
    }
    return true;
}

bool HttpTestConnection::Respond(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                                 const std::string& body, bool noLength)
{
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    // Without a length the client finds the end of the body by the close, or by chunks when the
    // handler passes that header and goes on with SendChunk.
    if (!noLength)
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return Send(text + body);
}

bool HttpTestConnection::SendChunk(const std::string& bytes)
{
    char size[32];
    // The size is in hexadecimal: 26 bytes are announced as "1a". An empty text gives "0" and two
    // line breaks.
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return Send(std::string(size) + bytes + "\r\n");
}

HttpTestServer::HttpTestServer()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 64) != 0) {
        std::perror("HttpTestServer");
        std::abort();
    }
    m_port = BoundPort(m_listener);
    // Started last, since the loop uses the listener at once.
    m_acceptor = std::thread(&HttpTestServer::AcceptLoop, this);
}

HttpTestServer::~HttpTestServer()
{
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Handlers held in Wait have to return before their threads can be joined below.
        for (auto& [name, gate] : m_gates)
            gate->Shut();
    }
    // Joined without the lock, which the loop itself takes to read the flag. Once it has ended, no
    // connection can be added, so the list swapped out next is complete.
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (std::thread& connection : connections)
        connection.join();
    close(m_listener);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpTestServer::Route(const std::string& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(handler);
}

HttpTestServer::Handler HttpTestServer::Fixed(int status, std::string body,
                                              std::vector<std::pair<std::string, std::string>> headers)
{
    // Captures copies, because the handler outlives the arguments.
    return [=](const HttpTestRequest&, HttpTestConnection& connection) { connection.Respond(status, headers, body); };
}

std::vector<HttpTestRequest> HttpTestServer::Requests()
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool HttpTestServer::WaitForRequests(const std::string& path, size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, limit, [&] {
        size_t seen = 0;
        // Counts the whole history, so requests that came before the call count too, and "/a?x=1"
        // counts for "/a". Requests are recorded before their handler runs, so success does not
        // mean they were answered.
        for (const HttpTestRequest& request : m_requests)
            seen += request.target.substr(0, request.target.find('?')) == path ? 1 : 0;
        return seen >= count;
    });
}

HttpTestGate& HttpTestServer::Gate(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    // Test and handler may ask in either order; the first creates the gate. It is held by pointer
    // and not removed while the server lives, so the reference stays valid.
    std::unique_ptr<HttpTestGate>& gate = m_gates[name];
    if (gate == nullptr)
        gate = std::make_unique<HttpTestGate>();
    return *gate;
}

int HttpTestServer::RefusedPort()
{
    // A port the system handed out and that nothing listens on any more.
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Has to be read before the close, while the socket still has its address.
    int port = BoundPort(probe);
    close(probe);
    return port;
}

void HttpTestServer::AcceptLoop()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        pollfd waiting{m_listener, POLLIN, 0};
        // The short timeout brings the loop back to the stop flag even when no client connects.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Limits each blocking read and write to 20 seconds, so that a silent client cannot hold
        // up the join in the destructor for good.
        timeval limit{20, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back(&HttpTestServer::Serve, this, connection);
    }
}

void HttpTestServer::Serve(int socket)
{
    HttpTestRequest request;
    if (ReadRequest(socket, &request)) {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the lookup, so unrouted requests are listed as well.
            m_requests.push_back(request);
            auto route = m_routes.find(request.target.substr(0, request.target.find('?')));
            if (route != m_routes.end())
                handler = route->second;
        }
        m_arrived.notify_all();
        HttpTestConnection connection(socket);
        if (handler)
            handler(request, connection);
        else
            connection.Respond(404, {}, "not here");
    }
    // Reached for unreadable requests too, which are closed without a reply. Handlers must leave
    // the closing to this point.
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

} // namespace test
