// The HTTP layer on libcurl: one easy handle per request, made, used and
// freed on the thread that runs the request. libcurl, with the TLS, name
// and directory libraries it brings (some sixty), is loaded by the first
// request, on its worker, not when the program starts: a game that makes
// no request never loads them, and one that does loads them beside its
// frames rather than before the first.
#include "Host/Http/Http_Host.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

constexpr char AGENT[] = "Kelvane HTTP";
// The library by the name its run-time package installs (libcurl4).
constexpr char LIBRARY[] = "libcurl.so.4";

// The libcurl routines the layer calls, found in the loaded library.
struct CurlRoutines
{
    CURLcode (*global_init)(long flags);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* curl);
    CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...);
    CURLcode (*easy_perform)(CURL* curl);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* line);
    void (*slist_free_all)(curl_slist* list);
    void (*free)(void* pointer);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU* address);
    CURLUcode (*url_set)(CURLU* address, CURLUPart part, const char* content, unsigned int flags);
    CURLUcode (*url_get)(const CURLU* address, CURLUPart part, char** content, unsigned int flags);
    const char* (*url_strerror)(CURLUcode code);
};

CurlRoutines g_curl{};
// Guards the loading and the library's global state below; held only while
// they change, never while a request runs.
std::mutex g_lock;
void* g_library = nullptr;
bool g_ready = false;  // loaded and set up (curl_global_init) for the run
std::string g_problem; // why it cannot be loaded, once that is known

template <typename Routine> bool Find(const char* name, Routine& routine)
{
    routine = reinterpret_cast<Routine>(dlsym(g_library, name));
    if (routine == nullptr)
        g_problem = std::string(LIBRARY) + " has no " + name;
    return routine != nullptr;
}

// Loads the library (g_lock held); it stays loaded for the rest of the
// process.
bool LoadLibrary()
{
    if (g_library != nullptr)
        return true;
    if (!g_problem.empty())
        return false;
    // Local binding: libcurl's names never stand in for anyone else's.
    g_library = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (g_library == nullptr) {
        const char* reason = dlerror();
        g_problem = std::string("HTTP needs libcurl (") + LIBRARY +
                    ", package libcurl4), which cannot be loaded: " + (reason != nullptr ? reason : "not found");
        return false;
    }
    CurlRoutines& c = g_curl;
    const bool found = Find("curl_global_init", c.global_init) && Find("curl_global_cleanup", c.global_cleanup) &&
                       Find("curl_easy_init", c.easy_init) && Find("curl_easy_cleanup", c.easy_cleanup) &&
                       Find("curl_easy_setopt", c.easy_setopt) && Find("curl_easy_getinfo", c.easy_getinfo) &&
                       Find("curl_easy_perform", c.easy_perform) && Find("curl_easy_strerror", c.easy_strerror) &&
                       Find("curl_slist_append", c.slist_append) && Find("curl_slist_free_all", c.slist_free_all) &&
                       Find("curl_free", c.free) && Find("curl_url", c.url) &&
                       Find("curl_url_cleanup", c.url_cleanup) && Find("curl_url_set", c.url_set) &&
                       Find("curl_url_get", c.url_get) && Find("curl_url_strerror", c.url_strerror);
    if (!found) {
        dlclose(g_library);
        g_library = nullptr;
    }
    return found;
}

// Loads and sets up libcurl when no request has yet in this run, on
// whichever thread comes first: the game's first request loads it on its
// worker, beside the frames. False, with the reason in `message`, when it
// cannot be loaded.
bool Ready(std::string* message)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_ready && LoadLibrary()) {
        const CURLcode code = g_curl.global_init(CURL_GLOBAL_DEFAULT);
        if (code == CURLE_OK)
            g_ready = true;
        else
            g_problem = g_curl.easy_strerror(code);
    }
    if (!g_ready && message != nullptr)
        *message = g_problem;
    return g_ready;
}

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
            g_curl.easy_cleanup(curl);
        if (address != nullptr)
            g_curl.url_cleanup(address);
        if (headers != nullptr)
            g_curl.slist_free_all(headers);
    }

    bool AddHeader(const char* line)
    {
        curl_slist* list = g_curl.slist_append(headers, line);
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
            if (g_curl.easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK)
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
    transfer.address = g_curl.url();
    if (transfer.address == nullptr)
        return Failure(HTTP_HOST_ADDRESS, "out of memory");
    CURLUcode code =
        g_curl.url_set(transfer.address, CURLUPART_URL, url != nullptr ? url : "", CURLU_ALLOW_SPACE | CURLU_URLENCODE);
    if (code != CURLUE_OK)
        return Failure(HTTP_HOST_ADDRESS, g_curl.url_strerror(code));
    char* port = nullptr;
    if (g_curl.url_get(transfer.address, CURLUPART_PORT, &port, 0) == CURLUE_OK && port != nullptr) {
        if (std::strcmp(port, "443") == 0)
            g_curl.url_set(transfer.address, CURLUPART_SCHEME, "https", 0);
        g_curl.free(port);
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
    set(g_curl.easy_setopt(curl, CURLOPT_CURLU, transfer.address));
    set(g_curl.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(g_curl.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(g_curl.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    set(g_curl.easy_setopt(curl, CURLOPT_MAXREDIRS, HTTP_HOST_MAX_REDIRECTS));
    set(g_curl.easy_setopt(curl, CURLOPT_USERAGENT, AGENT));
    set(g_curl.easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    set(g_curl.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(g_curl.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, HTTP_HOST_CONNECT_SECONDS));
    set(g_curl.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(g_curl.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, HTTP_HOST_IDLE_SECONDS));
    set(g_curl.easy_setopt(curl, CURLOPT_BUFFERSIZE, HTTP_HOST_PIECE_BYTES));
    set(g_curl.easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
    set(g_curl.easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error));
    set(g_curl.easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine));
    set(g_curl.easy_setopt(curl, CURLOPT_HEADERDATA, &transfer));
    set(g_curl.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyPiece));
    set(g_curl.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer));
    set(g_curl.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress));
    set(g_curl.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer));
    set(g_curl.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));

    const char* method = request.method;
    bool post = std::strcmp(method, "POST") == 0;
    bool head = std::strcmp(method, "HEAD") == 0;
    bool sendsBody = post || (!head && request.bodyLength > 0);
    if (sendsBody) {
        static const uint8_t nothing[1] = {};
        const uint8_t* body = request.body != nullptr && request.bodyLength > 0 ? request.body : nothing;
        curl_off_t length = request.bodyLength > 0 ? request.bodyLength : 0;
        set(g_curl.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, length));
        set(g_curl.easy_setopt(curl, CURLOPT_POSTFIELDS, body));
        if (!post)
            set(g_curl.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method));
    } else if (head) {
        set(g_curl.easy_setopt(curl, CURLOPT_NOBODY, 1L));
    } else if (std::strcmp(method, "GET") == 0) {
        set(g_curl.easy_setopt(curl, CURLOPT_HTTPGET, 1L));
    } else {
        set(g_curl.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method));
    }
    ok = ok && BuildHeaders(transfer, request, sendsBody);
    set(g_curl.easy_setopt(curl, CURLOPT_HTTPHEADER, transfer.headers));
    return ok;
}

} // namespace

bool HttpHost_Open(std::string*)
{
    // Nothing to do yet: the first request loads libcurl (see Ready).
    return true;
}

void HttpHost_Close()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_ready)
        return;
    g_curl.global_cleanup();
    g_ready = false;
}

bool HttpHost_RequestAddress(const char* url, std::string* address, std::string* message)
{
    if (!Ready(message))
        return false;
    Transfer transfer;
    HttpHostOutcome outcome = ReadAddress(transfer, url);
    char* text = nullptr;
    if (outcome.stage == HTTP_HOST_OK && g_curl.url_get(transfer.address, CURLUPART_URL, &text, 0) != CURLUE_OK)
        outcome = Failure(HTTP_HOST_ADDRESS, "the address cannot be written out");
    if (text != nullptr) {
        *address = text;
        g_curl.free(text);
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
    std::string problem;
    if (!Ready(&problem))
        return Failure(HTTP_HOST_CONNECT, std::move(problem));
    Transfer transfer;
    transfer.sink = &sink;
    if (HttpHostOutcome address = ReadAddress(transfer, request.url); address.stage != HTTP_HOST_OK)
        return address;
    transfer.curl = g_curl.easy_init();
    if (transfer.curl == nullptr)
        return Failure(HTTP_HOST_CONNECT, "out of memory");
    if (!HttpHost_IsMethodName(request.method))
        return Failure(HTTP_HOST_OPEN, "the method is not an HTTP method name");
    if (!SetOptions(transfer, request))
        return Failure(HTTP_HOST_OPEN, "the request could not be set up");

    CURLcode code = g_curl.easy_perform(transfer.curl);
    if (code == CURLE_OK)
        return {};
    std::string message = transfer.error[0] != '\0' ? transfer.error : g_curl.easy_strerror(code);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        message = "the request was cancelled";
    bool reading = transfer.headersDone || transfer.sinkStopped;
    return Failure(reading ? HTTP_HOST_READ : HTTP_HOST_SEND, std::move(message));
}
