// Packet framing: the 12-byte header in front of a framed packet's payload
// (u32 0xDEADC0DE, u32 12, u32 payload length, little-endian), the
// debugger's header that TCP receiving also recognises, the "-networkdebug"
// hex dump, and the clamp on what scripts ask to send. The sending and
// receiving routines are qrSocket's (Networking_Socket.h).
#pragma once

#include <cstdint>
#include <initializer_list>

class tagIConsole;
class IBuffer;

constexpr uint32_t NETWORK_PACKET_MAGIC = 0xDEADC0DE;
constexpr uint32_t NETWORK_PACKET_HEADER_SIZE = 12;
constexpr uint32_t DEBUG_PACKET_MAGIC = 0xBE11C0DE;
constexpr uint32_t DEBUG_PACKET_HEADER_WORD = 44;

/// Writes the words little-endian at `out`, one after the other.
void Network_WriteWords(uint8_t* out, std::initializer_list<uint32_t> words);
/// Writes the header of a framed packet of `payloadSize` bytes into `out`.
void Network_WriteHeader(uint8_t out[12], uint32_t payloadSize);
/// The little-endian word at `bytes`.
uint32_t Network_ReadWord(const uint8_t* bytes);
/// True when the first `size` bytes begin a framed or debugger header (all
/// of its first eight bytes that are there match).
bool Network_IsHeaderPrefix(const uint8_t* bytes, int32_t size);

/// Dumps `size` bytes, 16 a line: "%08x :: " with the offset, " %02x" per
/// byte, a tab, then " %c" per byte (letters and digits as they are, every
/// other byte '.'), then a line break.
void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t size);

/// The bytes a send of `size` from `buffer` may take: `size` clamped to the
/// buffer's size (0 below 0 or without a buffer).
int32_t Network_ClampSendSize(const IBuffer* buffer, int32_t size);
