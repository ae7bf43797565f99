// The HTTP layer against a server on 127.0.0.1: what goes out (agent, cache
// bypass, accept, content type, methods, the script's header lines, the
// body), what comes back (status, the final header block, the body in
// pieces), and where failures are reported.
#include "Host/Http/Http_Host.h"

#include "HttpTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::HttpTestConnection;
using test::HttpTestRequest;
using test::HttpTestServer;

class RecordingSink final : public IHttpHostSink
{
public:
    void OnStatus(int32_t status) override { statuses.push_back(status); }
    void OnHeaders(const std::string& rawHeaders, int64_t contentLength) override
    {
        blocks.push_back(rawHeaders);
        lengths.push_back(contentLength);
    }
    bool OnBody(const uint8_t* bytes, size_t length) override
    {
        if (refuseBody)
            return false;
        body.append(reinterpret_cast<const char*>(bytes), length);
        pieces++;
        if (onPiece)
            onPiece();
        return true;
    }
    bool Cancelled() override { return cancel.load(); }

    std::vector<int32_t> statuses;
    std::vector<std::string> blocks;
    std::vector<int64_t> lengths;
    std::string body;
    int pieces = 0;
    bool refuseBody = false;
    std::atomic<bool> cancel{false};
    std::function<void()> onPiece;
};

// True when a file named like `name` is mapped into this process.
bool Mapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

// Runs in a process of its own, as each suite does under ctest: nothing
// here has opened the layer yet.
TEST(HttpHostLoading, LibcurlIsLoadedByTheFirstRequestNotWhenTheProgramStarts)
{
    EXPECT_FALSE(Mapped("libcurl")) << "a program that makes no request loads no libcurl";
    std::string message;
    ASSERT_TRUE(HttpHost_Open(&message)) << message;
    EXPECT_FALSE(Mapped("libcurl")) << "opening the layer loads nothing yet";
    std::string address;
    EXPECT_TRUE(HttpHost_RequestAddress("http://127.0.0.1/a b", &address, &message)) << message;
    EXPECT_EQ(address, "http://127.0.0.1/a%20b");
    EXPECT_TRUE(Mapped("libcurl"));
}

class HttpHost : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Requests to the local server never go through a proxy.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        std::string message;
        ASSERT_TRUE(HttpHost_Open(&message)) << message;
    }

    HttpHostOutcome Get(const std::string& path, RecordingSink& sink)
    {
        std::string url = server.Url(path);
        HttpHostRequest request;
        request.url = url.c_str();
        return HttpHost_Perform(request, sink);
    }

    HttpTestRequest OnlyRequest()
    {
        std::vector<HttpTestRequest> requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? HttpTestRequest{} : requests.front();
    }

    HttpTestServer server;
};

TEST_F(HttpHost, AGetSendsTheAgentBypassesCachesAndHandsBackStatusHeadersAndBody)
{
    server.Route("/news", HttpTestServer::Fixed(200, "hello world", {{"X-Kind", "greeting"}}));
    RecordingSink sink;
    HttpHostOutcome outcome = Get("/news?lang=en", sink);
    EXPECT_EQ(outcome.stage, HTTP_HOST_OK) << outcome.message;

    HttpTestRequest sent = OnlyRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/news?lang=en");
    EXPECT_EQ(sent.version, "HTTP/1.1");
    EXPECT_EQ(sent.Header("User-Agent"), "Kelvane HTTP");
    EXPECT_EQ(sent.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(sent.Header("Pragma"), "no-cache");
    EXPECT_FALSE(sent.Has("Accept")) << "a GET names no accepted types";
    EXPECT_FALSE(sent.Has("Content-Type"));

    EXPECT_EQ(sink.statuses, std::vector<int32_t>{200});
    ASSERT_EQ(sink.blocks.size(), 1u);
    EXPECT_TRUE(sink.blocks[0].starts_with("HTTP/1.1 200 OK\r\n")) << sink.blocks[0];
    EXPECT_NE(sink.blocks[0].find("X-Kind: greeting\r\n"), std::string::npos);
    EXPECT_TRUE(sink.blocks[0].ends_with("\r\n\r\n"));
    EXPECT_EQ(sink.lengths, std::vector<int64_t>{11});
    EXPECT_EQ(sink.body, "hello world");
}

TEST_F(HttpHost, APostSendsItsBodyFormEncodedAndAcceptsAnything)
{
    server.Route("/score", HttpTestServer::Fixed(200, "ok"));
    RecordingSink sink;
    std::string url = server.Url("/score");
    const std::string body = "name=ann&score=42";
    HttpHostRequest request;
    request.url = url.c_str();
    request.method = "POST";
    request.acceptAny = true;
    request.formContentType = true;
    request.body = reinterpret_cast<const uint8_t*>(body.data());
    request.bodyLength = static_cast<int32_t>(body.size());
    EXPECT_EQ(HttpHost_Perform(request, sink).stage, HTTP_HOST_OK);

    HttpTestRequest sent = OnlyRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, body);
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.Header("Accept"), "*/*");
    EXPECT_FALSE(sent.Has("Expect"));
}

TEST_F(HttpHost, AnyMethodGoesOutWithTheScriptsHeaderLinesInPlaceOfOursButTheBodysOwnLength)
{
    server.Route("/item", HttpTestServer::Fixed(200, "stored"));
    RecordingSink sink;
    std::string url = server.Url("/item");
    const std::string body = "{\"a\":1}";
    HttpHostRequest request;
    request.url = url.c_str();
    request.method = "PUT";
    request.acceptAny = true;
    request.headerText =
        "Content-Type: application/json\r\nX-Token: abc\r\n\r\nCache-Control: max-age=5\r\nContent-Length: 999\r\n";
    request.body = reinterpret_cast<const uint8_t*>(body.data());
    request.bodyLength = static_cast<int32_t>(body.size());
    EXPECT_EQ(HttpHost_Perform(request, sink).stage, HTTP_HOST_OK);

    HttpTestRequest sent = OnlyRequest();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.body, body);
    EXPECT_EQ(sent.Header("Content-Type"), "application/json");
    EXPECT_EQ(sent.Header("X-Token"), "abc");
    EXPECT_EQ(sent.Header("Cache-Control"), "max-age=5");
    EXPECT_EQ(sent.Header("Pragma"), "no-cache");
    EXPECT_EQ(sent.Header("Content-Length"), std::to_string(body.size())) << "the length is what is sent";
    int cacheLines = 0;
    for (const auto& header : sent.headers)
        cacheLines += header.first == "Cache-Control" ? 1 : 0;
    EXPECT_EQ(cacheLines, 1);
    EXPECT_EQ(sink.body, "stored");
}

TEST_F(HttpHost, ABodylessMethodSendsNoContentTypeAndAHeadEndsWithoutBody)
{
    server.Route("/thing", [](const HttpTestRequest& request, HttpTestConnection& connection) {
        // A HEAD answer announces a length but sends no body.
        if (request.method == "HEAD")
            connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 1234\r\nConnection: close\r\n\r\n");
        else
            connection.Respond(200, {}, "gone");
    });
    std::string url = server.Url("/thing");
    for (const char* method : {"DELETE", "HEAD"}) {
        SCOPED_TRACE(method);
        RecordingSink sink;
        HttpHostRequest request;
        request.url = url.c_str();
        request.method = method;
        HttpHostOutcome outcome = HttpHost_Perform(request, sink);
        EXPECT_EQ(outcome.stage, HTTP_HOST_OK) << outcome.message;
        EXPECT_EQ(sink.body, std::string(method) == "HEAD" ? "" : "gone");
    }
    std::vector<HttpTestRequest> sent = server.Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "DELETE");
    EXPECT_FALSE(sent[0].Has("Content-Type"));
    EXPECT_FALSE(sent[0].Has("Content-Length"));
    EXPECT_EQ(sent[1].method, "HEAD");
}

TEST_F(HttpHost, AMethodThatIsNoHttpNameIsRefusedBeforeAnythingIsSent)
{
    std::string url = server.Url("/x");
    for (const char* method : {"", "GET /other HTTP/1.1\r\nX:", "PO ST", "G\nET"}) {
        RecordingSink sink;
        HttpHostRequest request;
        request.url = url.c_str();
        request.method = method;
        EXPECT_EQ(HttpHost_Perform(request, sink).stage, HTTP_HOST_OPEN) << method;
    }
    EXPECT_TRUE(HttpHost_IsMethodName("PATCH"));
    EXPECT_TRUE(HttpHost_IsMethodName("M-SEARCH"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpHost, RedirectsAreFollowedAndOnlyTheFinalHeadersCount)
{
    server.Route("/old", [this](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Respond(302, {{"Location", server.Url("/new")}, {"X-Old", "1"}}, "moved");
    });
    server.Route("/new", HttpTestServer::Fixed(200, "here", {{"X-New", "1"}}));
    RecordingSink sink;
    EXPECT_EQ(Get("/old", sink).stage, HTTP_HOST_OK);
    EXPECT_EQ(sink.statuses, (std::vector<int32_t>{302, 200}));
    ASSERT_FALSE(sink.blocks.empty());
    EXPECT_EQ(sink.blocks.back().find("X-Old"), std::string::npos);
    EXPECT_NE(sink.blocks.back().find("X-New: 1"), std::string::npos);
    EXPECT_EQ(sink.body, "here") << "the redirect's own body is not handed over";
}

TEST_F(HttpHost, AChunkedBodyArrivesInPiecesWithoutALengthAndItsTrailersStayOut)
{
    server.Route("/slow", [this](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Sum\r\nConnection: close\r\n\r\n");
        connection.SendChunk("first ");
        server.Gate("more").Wait();
        connection.SendChunk("second");
        connection.Send("0\r\nX-Sum: 12\r\n\r\n");
    });
    RecordingSink sink;
    sink.onPiece = [&] {
        if (sink.pieces == 1)
            server.Gate("more").Release();
    };
    EXPECT_EQ(Get("/slow", sink).stage, HTTP_HOST_OK);
    EXPECT_EQ(sink.body, "first second");
    EXPECT_GE(sink.pieces, 2);
    EXPECT_EQ(sink.lengths, std::vector<int64_t>{-1});
    ASSERT_EQ(sink.blocks.size(), 1u);
    EXPECT_EQ(sink.blocks[0].find("X-Sum: 12"), std::string::npos);
}

TEST_F(HttpHost, FailuresSayWhereTheyHappened)
{
    // Nothing listens: the request could not be sent.
    {
        RecordingSink sink;
        std::string url = "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) + "/";
        HttpHostRequest request;
        request.url = url.c_str();
        HttpHostOutcome outcome = HttpHost_Perform(request, sink);
        EXPECT_EQ(outcome.stage, HTTP_HOST_SEND);
        EXPECT_FALSE(outcome.message.empty());
        EXPECT_TRUE(sink.statuses.empty());
    }
    // The connection drops in the middle of the body.
    server.Route("/cut", [](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly this");
    });
    {
        RecordingSink sink;
        HttpHostOutcome outcome = Get("/cut", sink);
        EXPECT_EQ(outcome.stage, HTTP_HOST_READ);
        EXPECT_EQ(sink.body, "only this");
    }
    // The sink will not keep the body.
    server.Route("/big", HttpTestServer::Fixed(200, std::string(1000, 'x')));
    {
        RecordingSink sink;
        sink.refuseBody = true;
        EXPECT_EQ(Get("/big", sink).stage, HTTP_HOST_READ);
    }
    // An address with no host.
    {
        RecordingSink sink;
        HttpHostRequest request;
        request.url = "http://";
        EXPECT_EQ(HttpHost_Perform(request, sink).stage, HTTP_HOST_ADDRESS);
    }
}

TEST_F(HttpHost, ACancelledRequestStopsWhileItsResponseIsHeld)
{
    server.Route("/held", [this](const HttpTestRequest&, HttpTestConnection& connection) {
        server.Gate("held").Wait();
        connection.Respond(200, {}, "late");
    });
    RecordingSink sink;
    std::thread canceller([&] {
        server.WaitForRequests("/held", 1);
        sink.cancel = true;
    });
    auto start = std::chrono::steady_clock::now();
    HttpHostOutcome outcome = Get("/held", sink);
    canceller.join();
    EXPECT_EQ(outcome.stage, HTTP_HOST_SEND);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    server.Gate("held").Release();
}

TEST(HttpHostAddress, AddressesAreReadAsABrowserReadsThemAndPort443SpeaksTls)
{
    const struct
    {
        const char* url;
        const char* address; // null: refused
    } cases[] = {
        {"http://example.org/a b?q=1", "http://example.org/a%20b?q=1"},
        {"http://example.org/\xc3\xa9t\xc3\xa9", "http://example.org/%c3%a9t%c3%a9"},
        {"http://example.org:443/news", "https://example.org:443/news"},
        {"https://example.org:8443/news", "https://example.org:8443/news"},
        {"http://user:secret@example.org/", "http://user:secret@example.org/"},
        {"http://", nullptr},
        {"http://example.org:99999/", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string address, message;
        bool read = HttpHost_RequestAddress(c.url, &address, &message);
        EXPECT_EQ(read, c.address != nullptr);
        if (c.address != nullptr)
            EXPECT_EQ(address, c.address);
        else
            EXPECT_FALSE(message.empty());
    }
}

} // namespace
