// The connection handshake between a client and a server of this engine
// (network_connect), sent without a packet header, all words little-endian:
//
//   greeting (server, 18 bytes): "KV:Torvik-Connect" and its NUL
//   answer   (client, 16 bytes): proof word A, proof word B, 16, 0
//   reply    (server, 12 bytes): proof word C, proof word D, 12
//
// A full server sends "KV:BYE" (6 bytes, no NUL) in place of the greeting.
// The proof words are Networking.NetworkSettings' (Networking_State.h). The
// client's side lives in qrSocket (Connect, ConnectStep, ReadWithTimeout),
// the server's in Networking_Server.h.
#pragma once

#include <cstdint>

class qrSocket;

constexpr int32_t HANDSHAKE_GREETING_SIZE = 18;
constexpr int32_t HANDSHAKE_ANSWER_SIZE = 16;
constexpr int32_t HANDSHAKE_REPLY_SIZE = 12;
constexpr int32_t HANDSHAKE_REFUSAL_SIZE = 6;
/// How long a blocking connect waits for the greeting, and then for the
/// reply, in milliseconds.
constexpr int32_t HANDSHAKE_WAIT_MILLISECONDS = 5000;

/// The greeting's 18 bytes (the text and its NUL).
extern const uint8_t HANDSHAKE_GREETING[HANDSHAKE_GREETING_SIZE];
/// "KV:BYE", without a NUL.
extern const uint8_t HANDSHAKE_REFUSAL[HANDSHAKE_REFUSAL_SIZE];

/// Non-blocking handshake states (qrSocket::handshakeState).
constexpr int32_t HANDSHAKE_START = 0;
constexpr int32_t HANDSHAKE_WAIT_GREETING = 1;
constexpr int32_t HANDSHAKE_WAIT_REPLY = 3;

/// What SocketHandshakeStep answers.
constexpr int32_t HANDSHAKE_FAILED = 0;
constexpr int32_t HANDSHAKE_WAITING = 1;
constexpr int32_t HANDSHAKE_CONNECTED = 2;

/// The client's answer (A, B, 16, 0).
void Handshake_WriteAnswer(uint8_t out[HANDSHAKE_ANSWER_SIZE]);
/// The server's reply (C, D, 12).
void Handshake_WriteReply(uint8_t out[HANDSHAKE_REPLY_SIZE]);

/// True for exactly the 18 bytes of the greeting.
bool Handshake_IsGreeting(const uint8_t* bytes, int32_t size);
/// True when `size` bytes (at least 12) begin with A, B and 16; the fourth
/// word is not read. Fewer than 12 bytes never pass.
bool Handshake_IsAnswer(const uint8_t* bytes, int32_t size);
/// True when `size` bytes (at least 12) begin with C, D and 12.
bool Handshake_IsReply(const uint8_t* bytes, int32_t size);

/// One step of a socket's non-blocking handshake: HANDSHAKE_FAILED (the
/// handle was shut), HANDSHAKE_WAITING or HANDSHAKE_CONNECTED.
int32_t SocketHandshakeStep(qrSocket* socket);

/// Installs the connect progress in the socket table's poll (start-up).
void Network_InstallConnectStep();
