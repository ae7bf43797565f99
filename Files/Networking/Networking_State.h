// The networking subsystem's state: the settings of the socket layer and
// of reliable UDP, and what the socket layer last did. The socket table,
// the poll's bookkeeping and reliable UDP's peers and resend queue are kept
// by their own files and cleared by the same reset.
//
// The wiring records of the subsystem (NetworkPollHooks,
// NetworkDebuggerHooks) are not state: they are filled at start-up and
// survive the reset.
#pragma once

#include <cstdint>

/// Settings of the socket layer that the engine fixes and tests change.
struct NetworkSettingsRecord
{
    /// Largest packet a header may announce (header included); a larger
    /// one closes the connection instead of being received.
    int32_t maxPacketBytes = 16 * 1024 * 1024;
    /// Time a blocking connect waits, in milliseconds (network_set_config
    /// parameter 0).
    int32_t connectTimeout = 50000;
    /// Non-blocking connect mode (network_set_config parameter 1).
    bool nonBlockingConnect = false;
    /// The proof words of the connection handshake, the same in every
    /// client and server of this engine: the client's answer carries A and
    /// B, the server's reply C and D.
    uint32_t clientProofA = 0x5B0C7A11;
    uint32_t clientProofB = 0x2E91D4C3;
    uint32_t serverProofC = 0x7D3A6F58;
    uint32_t serverProofD = 0xC4E2095B;
};
/// Bounds the layer keeps on what peers can make it hold.
struct ReliableSettingsRecord
{
    /// Peers remembered at most; a new sender beyond them replaces the one
    /// heard from least recently (its pending acknowledgements are sent
    /// first).
    int32_t maxPeers = 1024;
    /// Packets the resend queue holds at most, and their bytes at most; a
    /// packet that does not fit pushes the oldest ones out.
    int32_t maxQueuedPackets = 4096;
    int64_t maxQueuedBytes = 8 * 1024 * 1024;
    /// Resends of one packet; a packet due again after that many drops
    /// every queued packet of its destination.
    int32_t maxResends = 10;
};
/// The networking subsystem's state, under the engine's names.
struct NetworkingState
{
    NetworkSettingsRecord NetworkSettings;
    ReliableSettingsRecord ReliableSettings;
    /// Set once the socket layer has been started (Network_StartWinsock).
    bool NetworkStarted = false;
    /// The result of the last connect or resolution: 0, -1, or a resolver
    /// error code.
    int32_t NetworkLastError = 0;
};
extern NetworkingState Networking;

/// Puts the subsystem back as the program starts: every socket and server
/// of the table is closed without events, reliable UDP forgets its peers and
/// queue and numbers from 1 again, the Networking event map is forgotten,
/// and the record goes back to its defaults. Used by start-up
/// (NetworkManager_Init) and by tests.
void Networking_Reset();
