// Map files bound to one machine (ds_map_secure_save, ds_map_secure_load).
//
// A file is an 80-character header made from the machine's identity
// (Platform_GetMachineGuid), followed by the base64 text of the map's JSON
// text and its terminating zero byte; no line breaks, no terminator. The
// header is five groups of 16 lower-case hex digits: word i of digest A as
// "%08x", then word i of digest B. From the identity M: the character at
// the fixed index (modulo the length of M), reduced modulo the length, is a
// position p; the byte M[p] exclusive-or one of two fixed bytes (the odd
// one when p is odd, else the even one) written "%03d" is a text D. A is
// the SHA-1 of M with D inserted before position p, with its terminating
// zero byte; B the SHA-1 of D with its zero byte.
//
// The file is bound to the machine, not protected: the JSON is only base64
// encoded, and anyone who knows the machine's identity and the three fixed
// values can make a header that passes. Nothing secret may be kept in it.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>
#include <string>

/// Named settings of the map files: the fixed index and the two fixed
/// bytes of the header. Writer and reader must use the same values, so a
/// change makes every file written before unreadable.
struct SecureMapSettingsRecord
{
    int32_t fixedIndex = 5;
    uint8_t oddByte = 0x5B;
    uint8_t evenByte = 0xA6;
};
extern SecureMapSettingsRecord SecureMapSettings;

/// Characters of the header.
constexpr int32_t DS_SECURE_HEADER_LENGTH = 80;

/// The header of the current machine (80 characters).
std::string DS_SecureHeader();

/// True when the first 80 characters of `text` equal the current header
/// (compared as five pairs of 8-character pieces); false for a shorter or
/// null text.
bool DS_SecureHeaderMatches(const char* text);

/// ds_map_secure_save(map id, file name): writes the file into the save
/// folder (the JSON text of the map, or "{ }" when the id names no map);
/// the result is 0 whatever happens.
void F_DsMapSecureSave(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

/// ds_map_secure_load(file name): the id of a new map read from a file of
/// this machine, or -1 (a missing file, a file shorter than the header or
/// with another header, a body that is not a JSON object), without a
/// message.
void F_DsMapSecureLoad(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
