// Two processes of the engine's networking, a server and a client, each
// sending a thousand framed packets to the other over 127.0.0.1 through
// the kernel's real buffering and partial reads.
#include "NetworkTestPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

TEST(NetworkExchange, TwoProcessesExchangeAThousandFramedPacketsBothWaysInOrder)
{
    const std::string port = std::to_string(test::FreeLoopbackPort());
    int serverStatus = -1;
    int clientStatus = -1;
    std::thread server([&] { serverStatus = test::RunProgram(NETWORK_EXCHANGE_PROGRAM, {"server", port}); });
    std::thread client([&] { clientStatus = test::RunProgram(NETWORK_EXCHANGE_PROGRAM, {"client", port}); });
    server.join();
    client.join();
    EXPECT_EQ(serverStatus, 0);
    EXPECT_EQ(clientStatus, 0);
}
