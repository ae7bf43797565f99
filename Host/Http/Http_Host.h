// One HTTP or HTTPS request carried out from start to end on the calling
// thread. The engine's request workers (Files/IO/IO_Http.h) run each of
// their requests through this interface; the implementation is libcurl's,
// and nothing outside this folder sees libcurl.
//
// Every request sends the agent "Kelvane HTTP", bypasses caches on the way
// ("Cache-Control: no-cache" and "Pragma: no-cache"), speaks HTTP/1.1,
// checks the server's certificate for https, and speaks TLS to port 443
// whatever scheme the address names. Redirects are followed (http and
// https only, at most HTTP_HOST_MAX_REDIRECTS). Proxies come from the usual
// environment variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Redirects one request follows at most.
constexpr long HTTP_HOST_MAX_REDIRECTS = 10;
/// Seconds a connection may take to open.
constexpr long HTTP_HOST_CONNECT_SECONDS = 60;
/// A response that sends nothing for this many seconds fails.
constexpr long HTTP_HOST_IDLE_SECONDS = 60;
/// Largest piece of body handed over at once.
constexpr long HTTP_HOST_PIECE_BYTES = 32768;

/// What to send.
struct HttpHostRequest
{
    const char* url = nullptr;    // http:// or https:// address
    const char* method = "GET";   // "GET", "POST", "HEAD" or any other HTTP method name
    bool acceptAny = false;       // send "Accept: */*"; otherwise no Accept header
    bool formContentType = false; // send "Content-Type: application/x-www-form-urlencoded"
    /// Request header lines separated by CR and LF (empty lines are
    /// skipped); these replace the headers above that they name. A
    /// Content-Length line is left out: the length sent is the body's.
    const char* headerText = nullptr;
    /// The body, sent when `bodyLength` is above 0 (always with POST).
    const uint8_t* body = nullptr;
    int32_t bodyLength = 0;
};

/// Receives what a request yields while it runs, on the thread that runs it.
class IHttpHostSink
{
public:
    virtual ~IHttpHostSink() = default;
    /// A response's status line arrived (interim and redirect responses
    /// included; the last one is the final response's).
    virtual void OnStatus(int32_t status) = 0;
    /// A response's header block is complete (interim responses aside):
    /// its raw text, the status line and every header line each ended by
    /// CR LF, and the length it announces (-1 when none).
    virtual void OnHeaders(const std::string& rawHeaders, int64_t contentLength) = 0;
    /// The next piece of the final response's body (at most
    /// HTTP_HOST_PIECE_BYTES). Answering false stops the request: it then
    /// fails at HTTP_HOST_READ.
    virtual bool OnBody(const uint8_t* bytes, size_t length) = 0;
    /// Asked often while the request runs; true stops it.
    virtual bool Cancelled() = 0;
};

/// Where a request failed.
enum HttpHostStage : int32_t
{
    HTTP_HOST_OK = 0,
    HTTP_HOST_ADDRESS = 1, // the address could not be read
    HTTP_HOST_CONNECT = 2, // no connection could be set up for it
    HTTP_HOST_OPEN = 3,    // the request could not be made (a bad method name)
    HTTP_HOST_SEND = 4,    // failed before a response's headers arrived
    HTTP_HOST_READ = 5,    // failed while the body arrived
};

struct HttpHostOutcome
{
    HttpHostStage stage = HTTP_HOST_OK;
    std::string message; // what went wrong, for the logs; empty on success
};

/// Prepares the HTTP layer once for the run (main thread, before any
/// request). False, with the reason in `message`, when it cannot work.
/// libcurl itself is loaded by the first request, on the thread that makes
/// it: without it every request fails at HTTP_HOST_CONNECT and says why.
[[nodiscard]] bool HttpHost_Open(std::string* message);
/// Releases what HttpHost_Open took; no request may be running.
void HttpHost_Close();

/// Carries out the request, reporting to `sink` as it goes, and answers
/// how it ended. Safe on any number of threads at once once the layer is
/// open.
HttpHostOutcome HttpHost_Perform(const HttpHostRequest& request, IHttpHostSink& sink);

/// The address a request for `url` goes to: read as a browser reads it
/// (spaces and characters outside ASCII in the path encoded), with the
/// scheme https when the port is 443. False, with the reason in `message`,
/// when it cannot be read.
bool HttpHost_RequestAddress(const char* url, std::string* address, std::string* message);

/// True for a method name that may stand in a request line (an HTTP token:
/// letters, digits and !#$%&'*+-.^_`|~, at least one).
bool HttpHost_IsMethodName(const char* method);
