// A small HTTP/1.1 server on 127.0.0.1 for the tests of the HTTP layers.
// Each connection is served on a thread of its own by the handler routed
// for the request's path; the handler writes the raw response, so a test
// can send exactly what it needs (a 204, a header twice, a body in pieces
// with pauses, a response held until the test lets it go). Every
// connection is closed after its response.
//
// This header names no socket type: test programs outside tests/Host/ use
// the server through it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

/// One request as the server read it.
struct HttpTestRequest
{
    std::string method;
    std::string target; // the path with its query
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers; // in order, as sent
    std::string body;

    /// The first value of a header (names compared without case); empty
    /// when it was not sent.
    std::string Header(const std::string& name) const;
    /// True when the header was sent.
    bool Has(const std::string& name) const;
};

/// A count of permits that held handlers take one at a time.
class HttpTestGate
{
public:
    /// Lets `count` more waiters through.
    void Release(int count = 1);
    /// Waits for a permit; false when none came in time or the gate was
    /// shut.
    bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    /// Lets every waiter through now and later.
    void Shut();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_permits = 0;
    bool m_shut = false;
};

/// The writing end of a connection, for handlers.
class HttpTestConnection
{
public:
    explicit HttpTestConnection(int socket) : m_socket(socket) {}
    /// Sends the bytes; false when the peer has gone.
    bool Send(const std::string& bytes);
    /// A whole response: status line, the headers, "Content-Length" (unless
    /// `noLength`), "Connection: close", then the body.
    bool Respond(int status, const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                 bool noLength = false);
    /// One chunk of a chunked body (an empty text ends the body).
    bool SendChunk(const std::string& bytes);

private:
    int m_socket;
};

class HttpTestServer
{
public:
    using Handler = std::function<void(const HttpTestRequest&, HttpTestConnection&)>;

    /// Listens on 127.0.0.1 at a port the system picks.
    HttpTestServer();
    /// Shuts every gate, stops listening and waits for every connection.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;

    /// Serves requests for `path` (the target without its query) with the
    /// handler; unrouted paths get a 404.
    void Route(const std::string& path, Handler handler);
    /// A handler that answers with a fixed response.
    static Handler Fixed(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {});

    /// The requests read so far, in arrival order.
    std::vector<HttpTestRequest> Requests();
    /// Waits until `count` requests for `path` have been read; false when
    /// they did not come in time.
    bool WaitForRequests(const std::string& path, size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

    /// A gate that is shut (and so lets everything through) when the server
    /// stops.
    HttpTestGate& Gate(const std::string& name);

    /// A port on 127.0.0.1 where nothing listens (connections are refused).
    static int RefusedPort();

private:
    void AcceptLoop();
    void Serve(int socket);

    int m_listener = -1;
    int m_port = 0;
    bool m_stopping = false;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::map<std::string, Handler> m_routes;
    std::map<std::string, std::unique_ptr<HttpTestGate>> m_gates;
    std::vector<HttpTestRequest> m_requests;
    std::vector<std::thread> m_connections;
};

} // namespace test
