// The remote-debugger link. A debugger connects over TCP to a server opened
// with the debugger flag, logs in with the ordinary handshake, and sends
// DebugPackets (u32 0xBE11C0DE, u32 44, u32 total length, u32 command, then
// the command's data, little-endian). The engine answers into the
// connection's reply buffer: u32 0xBE11C0DE, u32 total length, u32 command,
// then the answer.
//
// The server is opened only when Debug.DebuggerSettings.enabled is set (off by
// default) and listens on 127.0.0.1 only. The link is served by Debug_Tick
// once per frame, by Debug_PauseLoop while the game is held, and by the
// keep-alive thread while a modal dialog blocks the main thread.
#pragma once

#include "Files/Debug/Debug_State.h"

#include <cstdint>

class IBuffer;
class qrSocket;

constexpr uint32_t DEBUG_LINK_MAGIC = 0xBE11C0DEu;
constexpr uint32_t DEBUG_LINK_HEADER_WORD = 44;
/// Bytes of a packet's header (magic, 44, length, command).
constexpr int32_t DEBUG_LINK_HEADER_SIZE = 16;
/// Characters of console output collected for the debugger at most.
constexpr int32_t DEBUG_OUTPUT_CAPACITY = 32768;
constexpr int32_t DEBUG_OUTPUT_MAX_TEXT = 32766;
/// What the ping sends, and the least time between two pings.
constexpr const char* DEBUG_PING_TEXT = "Brimbolt debugger ping";
constexpr int64_t DEBUG_PING_INTERVAL_MICROSECONDS = 500000;
/// The keep-alive thread's pause between passes, in milliseconds.
constexpr int32_t DEBUG_KEEPALIVE_MILLISECONDS = 16;

/// Where a packet's answer goes: the debugger's socket and its reply
/// buffer. Without a socket, answers go to `sink` (tests, the fuzzer).
struct DebugLink
{
    qrSocket* socket = nullptr;
    IBuffer* reply = nullptr;
    void (*sink)(const uint8_t* bytes, int32_t size) = nullptr;

    /// Sends the bytes whole on the debugger's socket (or to the sink).
    void Send(const uint8_t* bytes, int32_t size) const;
};

/// Start-up step "Debug Init Remote Interface": opens the debugger server
/// when the setting enables it. False only when enabled and it could not
/// be opened (logged).
bool Debug_InitRemoteInterface();
/// Closes the debugger server (and the connection); the link is as before
/// start-up.
void Debug_ShutdownRemoteInterface();
/// The port the debugger server listens on, -1 without one.
int32_t Debug_ServerPort();

bool Debug_IsConnected();
/// Stores the flag and logs "Debugger connected\n" or "Debugger
/// disconnected\n"; connecting installs the byte-code machine's and the
/// consoles' hooks, disconnecting removes them, switches the frame-rate
/// limit back on and the profiler off.
void Debug_SetConnected(bool connected);
/// Pauses or resumes the game: the profiler follows, the current line and
/// the machine's context are forgotten.
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();
/// Appends a console line (and a NUL) to the output collected for the
/// debugger, unless more than 32,766 characters would then be held.
void Debug_AppendOutput(const char* text);
/// Characters collected (NULs included).
int32_t Debug_OutputLength();

/// Once per frame, at the end of the frame.
void Debug_Tick();
/// Holds the game while serving the debugger: answers 1 when the debugger
/// asked for a step, 0 when it resumed. `errorText` (may be null) is the
/// error being shown meanwhile.
int32_t Debug_PauseLoop(const char* errorText = nullptr);
/// While the game is held: when the left mouse button went down since the
/// last call, the picked instance becomes the first instance of the
/// room's active list (not marked for deletion, not deactivated) whose
/// collision area holds the pointer's room position, or -1.
void Debug_PickInstance();
/// Around a modal dialog while a debugger is connected: a thread serves the
/// debugger every 16 ms until Stop.
void Debug_StartKeepAlive();
void Debug_StopKeepAlive();
/// Passes the keep-alive thread has made since it started (tests).
int32_t Debug_KeepAlivePasses();

/// Once a tick while the ping is active: at most every half second, logs
/// "PingIP %s Port:%d\n" and sends the ping from the ping socket, logging
/// "---sent= %d\n" with the result.
void PingIP();
/// When a ping socket exists: logs "DebuggerDestroyIPSocket %d\n" with its
/// id, destroys it and ends the ping (a debugger connected, or shutdown).
void DebuggerDestroyIPSocket();
/// The ping socket's id (-1 none) and whether the ping is active.
int32_t Debug_PingSocket();
bool Debug_PingActive();

/// The source line the byte-code machine last stopped at (-1 none).
int32_t Debug_LastStopLine();
/// The step kind (-1 none) and the picked instance (-1 none).
int32_t Debug_StepKind();
int32_t Debug_PickedInstance();

/// The command dispatcher: one whole packet (header included) of `size`
/// bytes. Packets whose header is not a debugger packet's, whose length
/// word differs from the bytes that arrived, or that are shorter than the
/// header are refused (logged) with no answer.
void ProcessDebugPacket(const DebugLink& link, const uint8_t* packet, int32_t size);
