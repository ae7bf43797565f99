// The map container: a chained hash table from key values to values, held
// by id in the map table. Keys hash by CRC-32 (Support_Digest.h): a String
// key by its text, any other key by its 8 payload bytes (so the Reals 0 and
// -0 are different keys). Entries iterate in bucket order: bucket 0 to the
// last, within a bucket in insertion order; every walk (first, last, next,
// previous, copy, clear) uses it.
//
// Threads: an HTTP worker builds its response-header map on its own thread
// while scripts use maps on the main thread. Every map operation and every
// operation on the map table therefore holds one lock (DsMapGuard). A
// worker thread reaches maps only through DS_Map_New, CreateDsMap and the
// two direct adds, which hold the lock for the whole call and report
// nothing, and never keeps a map or entry pointer once the map is in the
// table; error reports belong to the main thread. No other container is
// locked.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsIdTable.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct DsNestedRef;

/// Buckets of every map unless its creator asks for another count.
constexpr int32_t DS_MAP_DEFAULT_BUCKETS = 4096;

/// One entry; key and value are stored copies owned by the map. A value may
/// carry a nested mark; keys carry none.
struct DsMapEntry
{
    ScriptValue key;
    ScriptValue value;
};

/// Holds the map lock (recursive) for the life of the object: for callers
/// that need several map operations to happen as one.
class DsMapGuard
{
public:
    DsMapGuard();
    ~DsMapGuard();
    DsMapGuard(const DsMapGuard&) = delete;
    DsMapGuard& operator=(const DsMapGuard&) = delete;
};

/// The hash of a key: CRC-32 of a String's text, else of the 8 payload bytes.
uint32_t DS_MapKeyHash(const ScriptValue& key);

class CDS_Map
{
public:
    /// An empty map of `buckets` buckets. Fewer than 1 gives 1 bucket (a map
    /// that works, in insertion order). Bucket counts that are not powers of
    /// two keep their mask of buckets - 1, as scripts have always had it.
    explicit CDS_Map(int32_t buckets = DS_MAP_DEFAULT_BUCKETS);
    /// Clears the map (destroying nested containers), then frees its buckets.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    /// The entry whose key matches (same hash and ValueEquals), or null.
    /// Entry pointers stay valid until that entry is deleted.
    DsMapEntry* Find(const ScriptValue& key);
    /// Adds copies of key and value; false, and no change, when the key
    /// exists (Add never replaces).
    bool Add(const ScriptValue& key, const ScriptValue& value);
    /// Replaces the value of an existing key, else adds the pair. `previous`,
    /// when given, receives the old value of an existing key, or the new
    /// value when the key was absent.
    void Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* previous);
    /// Replaces the value of an existing key (true); else adds the pair and
    /// answers false.
    bool Replace(const ScriptValue& key, const ScriptValue& value);
    /// Removes the key's entry (false when absent). A marked value's nested
    /// container is NOT destroyed.
    bool Delete(const ScriptValue& key);
    bool Exists(const ScriptValue& key);
    int32_t Size() const;
    bool Empty() const;

    /// First and last entries in bucket order; null when empty.
    DsMapEntry* FindFirst();
    DsMapEntry* FindLast();
    /// The entry after or before the first entry (in bucket order) whose key
    /// equals `key` exactly; null when no key equals it or it has no
    /// neighbour on that side.
    DsMapEntry* FindNext(const ScriptValue& key);
    DsMapEntry* FindPrevious(const ScriptValue& key);

    /// This map becomes a copy of `source` (its own bucket count kept), marks
    /// included, so both then name the same nested containers. Copying a map
    /// onto itself changes nothing.
    void Copy(const CDS_Map& source);
    /// Destroys the containers named by marked values, then removes every
    /// entry.
    void Clear();
    /// Empties the map without destroying nested containers; the refs of
    /// marked values are appended to `nested` when it is given.
    void RemoveAll(std::vector<DsNestedRef>* nested);

    /// The map text: one "T:key:value" record per entry in bucket order,
    /// joined by commas (the empty text for an empty map), in `result`
    /// (released first). Only Reals and Strings survive it: other kinds are
    /// written as their payload bytes (0 for marked texts and for arrays,
    /// whose payload is an address) and come back as Reals; marks are not
    /// written.
    void WriteText(ScriptValue* result);
    /// Removes every entry (nested containers are not destroyed), then adds
    /// the records of a map text in order, without looking for keys that
    /// exist. The text is not validated: characters that are not hex digits
    /// read as 0 and a real field keeps its first 16 digits. Always true.
    bool ReadText(const char* text);

    /// Adds a String key made from `key` with the String `text` as its value,
    /// or the Real `real` when `text` is null (Add: never replaces). The
    /// caller keeps its texts.
    bool AddKeyValue(const char* key, double real, const char* text);

    int32_t BucketCount() const;

    /// A number no other map of the run has had, so that an owner can tell
    /// its map from one made later under the same id (and perhaps at the
    /// same address).
    uint64_t Serial() const { return m_serial; }

    /// The entry after `entry` in bucket order, or null after the last: a
    /// walk from FindFirst visits every entry once (text forms, JSON, views).
    /// The caller holds a DsMapGuard when another thread may use the map.
    DsMapEntry* NextEntry(const DsMapEntry* entry) const;

private:
    struct Node;
    struct Bucket
    {
        Node* head;
        Node* tail;
    };

    Node* FindNode(const ScriptValue& key, uint32_t hash) const;
    // Takes the two copies and links a new entry at the tail of its bucket.
    void Append(uint32_t hash, ScriptValue* key, ScriptValue* value);
    // Adds taking the two copies; releases them when the key exists.
    bool AddTaking(ScriptValue* key, ScriptValue* value);

    Bucket* m_buckets = nullptr;
    int32_t m_mask = 0;
    int32_t m_count = 0;
    uint64_t m_serial = 0;
};

/// The map id table (its operations hold the map lock).
DsIdTable<CDS_Map>& DsMapTable();

/// The map of `id`, or null when the id is outside the table or its slot is
/// free.
CDS_Map* DS_Map_Get(int32_t id);

// ---------------------------------------------------------------------------
// Building the maps of asynchronous results
// ---------------------------------------------------------------------------

/// One entry of CreateDsMap: a String key, and the String `text` as value,
/// or the Real `real` when `text` is null.
struct DsMapPair
{
    const char* key;
    double real;
    const char* text;
};

/// Builds a new map of 4096 buckets holding the entries in order (a
/// duplicate key keeps its first value), stores it under a free map id and
/// returns the id. The caller owns the map and keeps its texts.
int32_t CreateDsMap(std::initializer_list<DsMapPair> entries);
int32_t CreateDsMap(const DsMapPair* entries, size_t count);

/// The same with C variadic arguments, for external libraries handed its
/// address: `count`, then per entry a key text (const char*), a double and
/// a text or null (const char*). Engine code uses the typed forms above.
int32_t CreateDsMap(int32_t count, ...);

// ---------------------------------------------------------------------------
// Native functions for engine code (ids as integers)
// ---------------------------------------------------------------------------

/// A new empty map of 4096 buckets; returns its id.
int32_t DS_Map_New();
/// Clears the map of `id` (bad id reported).
void DS_Map_ClearId(int32_t id);
/// Destroys the map of `id` with its nested containers; a free slot inside
/// the table is passed over silently, an id outside it is reported.
void DS_Map_DestroyId(int32_t id);

/// Adds under a String key; true when added (the key was new). A bad id
/// is reported and answers false.
bool DS_Map_AddInt(int32_t id, const char* key, int32_t value); // stored as a Real
bool DS_Map_AddReal(int32_t id, const char* key, double value);
bool DS_Map_AddInt64(int32_t id, const char* key, int64_t value);
bool DS_Map_AddString(int32_t id, const char* key, const char* text); // text copied
/// Adds `listId` as a Real marked NestedListMark (the map owns the list);
/// an id that names no live list reports "Invalid list index for value".
bool DS_Map_AddList(int32_t id, const char* key, int32_t listId);

/// Adds without reporting anything: false when the key exists or `id` names
/// no map. Safe on a worker thread (the lock is held for the whole call).
bool DS_Map_AddRealDirect(int32_t id, const char* key, double value);
bool DS_Map_AddStringDirect(int32_t id, const char* key, const char* text);
