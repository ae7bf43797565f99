// One end of a two-process exchange over 127.0.0.1, run by the networking
// tests:
//
//   network_exchange server PORT   a server of the engine on PORT
//   network_exchange client PORT   a socket that connects to it
//
// Once connected, each end sends a thousand framed packets (each carrying
// its number and bytes that depend on the number and the sending end) while
// it polls, and checks that the other end's thousand arrive whole and in
// order. Exits 0 when they did, 1 otherwise (the reason on standard
// error), 2 when the connection could not be made.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Networking/Networking_Manager.h"
#include "Platform/RunState.h"

#include "NetworkTestGame.h"
#include "TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int32_t PACKETS = 1000;
constexpr int32_t PACKETS_PER_POLL = 8;
constexpr auto TIME_LIMIT = std::chrono::seconds(60);

using test::Bytes;
using test::CallReal;

ScriptValue R(double value)
{
    return MakeReal(value);
}

// Packet `index` of the end `side` (0 server, 1 client).
Bytes Payload(int32_t index, int32_t side)
{
    const size_t length = 4 + static_cast<size_t>((index * 37) % 300);
    Bytes out(length);
    std::memcpy(out.data(), &index, 4);
    for (size_t i = 4; i < length; i++)
        out[i] = static_cast<uint8_t>(side * 131 + index + static_cast<int32_t>(i) * 7);
    return out;
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "network_exchange: %s\n", why.c_str());
    return 1;
}

int Run(bool server, int32_t port)
{
    RunSettings.HeadlessNoDialogs = true;
    RunSettings.HeadlessNoEcho = true;
    test::BuiltinsRegistered builtins;
    test::NetworkTestGame game;
    const int32_t side = server ? 0 : 1;

    int32_t link = -1; // the socket packets go out on
    const auto start = std::chrono::steady_clock::now();
    if (server) {
        if (CallReal("network_create_server", {R(0), R(port), R(4)}) < 0)
            return 2;
        game.during = [&](const test::SeenNetworkEvent& event) {
            if (event.Real("type") == NETWORK_EVENT_CONNECT)
                link = static_cast<int32_t>(event.Real("socket"));
        };
    } else {
        const int32_t socket = static_cast<int32_t>(CallReal("network_create_socket", {R(0)}));
        // The server may not listen yet.
        while (CallReal("network_connect", {R(socket), MakeString("127.0.0.1"), R(port)}) != 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
                return 2;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        link = socket;
    }

    const int32_t buffer = static_cast<int32_t>(CallReal("buffer_create", {R(4096), R(0), R(1)}));
    int32_t sent = 0;
    while (sent < PACKETS || static_cast<int32_t>(game.Payloads().size()) < PACKETS) {
        if (std::chrono::steady_clock::now() - start > TIME_LIMIT)
            return Fail("time is up after " + std::to_string(sent) + " sent and " +
                        std::to_string(game.Payloads().size()) + " received");
        for (int32_t i = 0; link >= 0 && sent < PACKETS && i < PACKETS_PER_POLL; i++, sent++) {
            const Bytes payload = Payload(sent, side);
            std::memcpy(Buffer_Get(buffer)->GetData(), payload.data(), payload.size());
            const double result =
                CallReal("network_send_packet", {R(link), R(buffer), R(static_cast<double>(payload.size()))});
            if (result != static_cast<double>(payload.size() + 12))
                return Fail("packet " + std::to_string(sent) + " was not sent whole");
        }
        game.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    const std::vector<Bytes> received = game.Payloads();
    if (received.size() != static_cast<size_t>(PACKETS))
        return Fail(std::to_string(received.size()) + " packets arrived");
    for (int32_t i = 0; i < PACKETS; i++)
        if (received[static_cast<size_t>(i)] != Payload(i, 1 - side))
            return Fail("packet " + std::to_string(i) + " arrived changed or out of order");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "server") != 0 && std::strcmp(argv[1], "client") != 0)) {
        std::fprintf(stderr, "usage: network_exchange server|client PORT\n");
        return 2;
    }
    test::ConsoleCapture quiet;
    return Run(std::strcmp(argv[1], "server") == 0, std::atoi(argv[2]));
}
