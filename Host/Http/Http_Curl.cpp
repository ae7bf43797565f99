// The HTTP layer on libcurl: one easy handle per request, made, used and
// freed on the thread that runs the request.
#include "Host/Http/Http_Host.h"

#include <curl/curl.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr char AGENT[] = "Kelvane HTTP";

bool g_open = false;

// Case-insensitive ASCII comparison of two header names.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The header lines of the request's text: cut at every run of CR and LF.
std::vector<std::string> HeaderLines(const char* text)
{
    std::vector<std::string> lines;
    if (text == nullptr)
        return lines;
    const char* start = text;
    for (const char* p = text;; p++) {
        if (*p == '\r' || *p == '\n' || *p == '\0') {
            if (p > start)
                lines.emplace_back(start, p);
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
    return lines;
}

// The name of a header line: the text before its ':' (the whole line when
// there is none), without the spaces before the colon.
std::string_view HeaderName(const std::string& line)
{
    std::string_view name(line);
    size_t colon = name.find(':');
    if (colon != std::string_view::npos)
        name = name.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    return name;
}

bool Names(const std::vector<std::string>& lines, std::string_view name)
{
    for (const std::string& line : lines)
        if (SameName(HeaderName(line), name))
            return true;
    return false;
}

// Owns the easy handle, the address and the header list of one request.
struct Transfer
{
    ~Transfer()
    {
        if (curl != nullptr)
            curl_easy_cleanup(curl);
        if (address != nullptr)
            curl_url_cleanup(address);
        if (headers != nullptr)
            curl_slist_free_all(headers);
    }

    bool AddHeader(const char* line)
    {
        curl_slist* list = curl_slist_append(headers, line);
        if (list == nullptr)
            return false;
        headers = list;
        return true;
    }

    CURL* curl = nullptr;
    CURLU* address = nullptr;
    curl_slist* headers = nullptr;
    IHttpHostSink* sink = nullptr;

    std::string block;        // the header block being read
    bool inBlock = false;     // between a status line and its blank line
    int32_t status = 0;       // the status of the block being read
    bool headersDone = false; // a response's headers are complete and no newer status line came
    bool sinkStopped = false; // the sink refused a piece of body
    char error[CURL_ERROR_SIZE] = {};
};

// "HTTP/1.1 204 No Content" gives 204; 0 when there is no number.
int32_t StatusOf(std::string_view line)
{
    size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return 0;
    int32_t status = 0;
    for (size_t i = space + 1; i < line.size() && i < space + 4 && line[i] >= '0' && line[i] <= '9'; i++)
        status = status * 10 + (line[i] - '0');
    return status;
}

size_t OnHeaderLine(char* buffer, size_t size, size_t count, void* data)
{
    auto* transfer = static_cast<Transfer*>(data);
    size_t length = size * count;
    std::string_view line(buffer, length);
    if (line.starts_with("HTTP/")) {
        transfer->block.assign(line);
        transfer->inBlock = true;
        transfer->headersDone = false;
        transfer->status = StatusOf(line);
        transfer->sink->OnStatus(transfer->status);
        return length;
    }
    // Trailers after a chunked body belong to no header block.
    if (!transfer->inBlock)
        return length;
    transfer->block.append(line);
    if (line == "\r\n" || line == "\n") {
        transfer->inBlock = false;
        if (transfer->status >= 200) {
            curl_off_t announced = -1;
            if (curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK)
                announced = -1;
            transfer->headersDone = true;
            transfer->sink->OnHeaders(transfer->block, announced);
        }
    }
    return length;
}

size_t OnBodyPiece(char* buffer, size_t size, size_t count, void* data)
{
    auto* transfer = static_cast<Transfer*>(data);
    size_t length = size * count;
    if (!transfer->sink->OnBody(reinterpret_cast<const uint8_t*>(buffer), length)) {
        transfer->sinkStopped = true;
        return 0;
    }
    return length;
}

int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(data)->sink->Cancelled() ? 1 : 0;
}

HttpHostOutcome Failure(HttpHostStage stage, std::string message)
{
    return HttpHostOutcome{stage, std::move(message)};
}

// Reads the address as a browser would (spaces and characters outside
// ASCII encoded) and moves port 443 onto TLS.
HttpHostOutcome ReadAddress(Transfer& transfer, const char* url)
{
    transfer.address = curl_url();
    if (transfer.address == nullptr)
        return Failure(HTTP_HOST_ADDRESS, "out of memory");
    CURLUcode code =
        curl_url_set(transfer.address, CURLUPART_URL, url != nullptr ? url : "", CURLU_ALLOW_SPACE | CURLU_URLENCODE);
    if (code != CURLUE_OK)
        return Failure(HTTP_HOST_ADDRESS, curl_url_strerror(code));
    char* port = nullptr;
    if (curl_url_get(transfer.address, CURLUPART_PORT, &port, 0) == CURLUE_OK && port != nullptr) {
        if (std::strcmp(port, "443") == 0)
            curl_url_set(transfer.address, CURLUPART_SCHEME, "https", 0);
        curl_free(port);
    }
    return {};
}

// The request headers: ours first, each left out when the script's lines
// name it, then the script's lines as they are, but for Content-Length.
bool BuildHeaders(Transfer& transfer, const HttpHostRequest& request, bool sendsBody)
{
    std::vector<std::string> lines = HeaderLines(request.headerText);
    bool ok = true;
    if (!Names(lines, "Cache-Control"))
        ok = ok && transfer.AddHeader("Cache-Control: no-cache");
    if (!Names(lines, "Pragma"))
        ok = ok && transfer.AddHeader("Pragma: no-cache");
    if (!Names(lines, "Accept"))
        ok = ok && transfer.AddHeader(request.acceptAny ? "Accept: */*" : "Accept:");
    if (!Names(lines, "Content-Type")) {
        if (request.formContentType)
            ok = ok && transfer.AddHeader("Content-Type: application/x-www-form-urlencoded");
        else if (sendsBody)
            ok = ok && transfer.AddHeader("Content-Type:");
    }
    if (!Names(lines, "Expect"))
        ok = ok && transfer.AddHeader("Expect:");
    // The body's length is always the length of what is sent: a line that
    // says otherwise would leave the server waiting for bytes that never
    // come, or reading the next request as part of this one.
    for (const std::string& line : lines)
        if (!SameName(HeaderName(line), "Content-Length"))
            ok = ok && transfer.AddHeader(line.c_str());
    return ok;
}

bool SetOptions(Transfer& transfer, const HttpHostRequest& request)
{
    CURL* curl = transfer.curl;
    bool ok = true;
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(curl, CURLOPT_CURLU, transfer.address));
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, HTTP_HOST_MAX_REDIRECTS));
    set(curl_easy_setopt(curl, CURLOPT_USERAGENT, AGENT));
    set(curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, HTTP_HOST_CONNECT_SECONDS));
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, HTTP_HOST_IDLE_SECONDS));
    set(curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, HTTP_HOST_PIECE_BYTES));
    set(curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
    set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error));
    set(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine));
    set(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer));
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyPiece));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer));
    set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));

    const char* method = request.method;
    bool post = std::strcmp(method, "POST") == 0;
    bool head = std::strcmp(method, "HEAD") == 0;
    bool sendsBody = post || (!head && request.bodyLength > 0);
    if (sendsBody) {
        static const uint8_t nothing[1] = {};
        const uint8_t* body = request.body != nullptr && request.bodyLength > 0 ? request.body : nothing;
        curl_off_t length = request.bodyLength > 0 ? request.bodyLength : 0;
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, length));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body));
        if (!post)
            set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method));
    } else if (head) {
        set(curl_easy_setopt(curl, CURLOPT_NOBODY, 1L));
    } else if (std::strcmp(method, "GET") == 0) {
        set(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
    } else {
        set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method));
    }
    ok = ok && BuildHeaders(transfer, request, sendsBody);
    set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, transfer.headers));
    return ok;
}

} // namespace

bool HttpHost_Open(std::string* message)
{
    if (g_open)
        return true;
    CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
        if (message != nullptr)
            *message = curl_easy_strerror(code);
        return false;
    }
    g_open = true;
    return true;
}

void HttpHost_Close()
{
    if (!g_open)
        return;
    curl_global_cleanup();
    g_open = false;
}

bool HttpHost_RequestAddress(const char* url, std::string* address, std::string* message)
{
    Transfer transfer;
    HttpHostOutcome outcome = ReadAddress(transfer, url);
    char* text = nullptr;
    if (outcome.stage == HTTP_HOST_OK && curl_url_get(transfer.address, CURLUPART_URL, &text, 0) != CURLUE_OK)
        outcome = Failure(HTTP_HOST_ADDRESS, "the address cannot be written out");
    if (text != nullptr) {
        *address = text;
        curl_free(text);
    }
    if (outcome.stage != HTTP_HOST_OK && message != nullptr)
        *message = outcome.message;
    return outcome.stage == HTTP_HOST_OK;
}

bool HttpHost_IsMethodName(const char* method)
{
    if (method == nullptr || *method == '\0')
        return false;
    for (const char* p = method; *p != '\0'; p++) {
        char c = *p;
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr)
            return false;
    }
    return true;
}

HttpHostOutcome HttpHost_Perform(const HttpHostRequest& request, IHttpHostSink& sink)
{
    Transfer transfer;
    transfer.sink = &sink;
    if (HttpHostOutcome address = ReadAddress(transfer, request.url); address.stage != HTTP_HOST_OK)
        return address;
    transfer.curl = curl_easy_init();
    if (transfer.curl == nullptr)
        return Failure(HTTP_HOST_CONNECT, "out of memory");
    if (!HttpHost_IsMethodName(request.method))
        return Failure(HTTP_HOST_OPEN, "the method is not an HTTP method name");
    if (!SetOptions(transfer, request))
        return Failure(HTTP_HOST_OPEN, "the request could not be set up");

    CURLcode code = curl_easy_perform(transfer.curl);
    if (code == CURLE_OK)
        return {};
    std::string message = transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(code);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        message = "the request was cancelled";
    bool reading = transfer.headersDone || transfer.sinkStopped;
    return Failure(reading ? HTTP_HOST_READ : HTTP_HOST_SEND, std::move(message));
}
