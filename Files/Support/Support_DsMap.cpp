/*
 * Hash maps from script value to script value, held by id in a table that shares one process-wide
 * recursive lock with the maps. A key's hash picks a bucket, and each bucket is a doubly linked
 * list in insertion order; walks go bucket by bucket, so the order seen by a script is fixed but
 * is not the order of adding. Methods that add entries make their own references first and then
 * hand them to a node, which owns them until it is removed. Emptying a map gathers the containers
 * its values own and destroys them only after the map itself is empty. The native functions hold
 * the lock across both the id lookup and the use of the map.
 */
#include "Files/Support/Support_DsMap.h"

#include "Files/Support/Support_Digest.h"
#include "Files/Support/Support_DsNested.h"
#include "Files/Support/Support_DsValue.h"
#include "Platform/MemoryManager.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <type_traits>

// One entry in its bucket's doubly linked list. The entry comes first, so
// an entry pointer handed out converts back to its node.
struct CDS_Map::Node
{
    DsMapEntry entry;
    Node* prev;
    Node* next;
    // Full hash, before masking: it lets FindNode skip most unequal keys cheaply, tells NextEntry
    // which bucket a node is in, and lets Copy place the entry without hashing the key again.
    uint32_t hash;
};

namespace {

// Must be recursive, because locked operations nest on one thread: Replace calls Add, the walks
// call FindFirst, and destroying nested maps comes back through the id table.
std::recursive_mutex& MapLock()
{
    // Never destroyed: a worker may still hold it while the process ends.
    static auto* lock = new std::recursive_mutex();
    return *lock;
}

// The key equality of the neighbour walks (FindNext, FindPrevious): that of
// ValueEquals, except that Reals must be numerically equal (no epsilon).
bool KeysIdentical(const ScriptValue& a, const ScriptValue& b)
{
    if (a.Kind() == VALUE_REAL && b.Kind() == VALUE_REAL)
        return a.real == b.real;
    return ValueEquals(a, b);
}

// Adds under a String key made from `key`, then releases `value`.
bool AddUnderTextKey(CDS_Map* map, const char* key, ScriptValue value)
{
    // Takes over `value`, so callers must not release it, even when `map` is null and the result
    // is false. Add makes its own references, which is why both temporaries are released here.
    bool added = false;
    if (map != nullptr) {
        ScriptValue keyValue = MakeString(key);
        added = map->Add(keyValue, value);
        ReleaseValue(&keyValue);
    }
    ReleaseValue(&value);
    return added;
}

} // namespace

DsMapGuard::DsMapGuard()
{
    MapLock().lock();
}

DsMapGuard::~DsMapGuard()
{
    MapLock().unlock();
}

// Lookup needs equal hashes as well as ValueEquals, so any change to what is hashed also changes
// which keys count as the same.
uint32_t DS_MapKeyHash(const ScriptValue& key)
{
    // A String's payload is a pointer, which differs between copies: only
    // its text can be hashed. Every other kind hashes its payload bytes.
    if (key.Kind() == VALUE_STRING)
        return Crc32_String(key.str);
    return Crc32_Bytes(&key.i64, sizeof key.i64);
}

// ---------------------------------------------------------------------------
// CDS_Map
// ---------------------------------------------------------------------------

CDS_Map::CDS_Map(int32_t buckets)
{
    static_assert(std::is_standard_layout_v<Node>, "entries convert back to their nodes");
    // Maps may be made on more than one thread.
    static std::atomic<uint64_t> s_lastSerial{0};
    // fetch_add returns the old number, so the first map gets 1. Relaxed order is enough, since
    // the serials only have to differ.
    m_serial = s_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    if (buckets < 1)
        buckets = 1;
    // Heads and tails are not set here, so the block has to arrive zeroed for the buckets to read
    // as empty.
    m_buckets = static_cast<Bucket*>(MEM_ALLOC(static_cast<size_t>(buckets) * sizeof(Bucket)));
    // Masking gives an index from 0 to m_mask for any count, but reaches every bucket only when
    // the count is a power of two: 8 buckets give mask 7, and all of 0..7 occur.
    m_mask = buckets - 1;
}

CDS_Map::~CDS_Map()
{
    // The nodes are reachable only through the buckets, so they have to go before the bucket array
    // does.
    Clear();
    FreeMemory(m_buckets);
}

// The caller holds the lock and passes the DS_MapKeyHash of `key`; another hash would search the
// wrong bucket.
CDS_Map::Node* CDS_Map::FindNode(const ScriptValue& key, uint32_t hash) const
{
    for (Node* node = m_buckets[hash & static_cast<uint32_t>(m_mask)].head; node != nullptr; node = node->next) {
        if (node->hash == hash && ValueEquals(node->entry.key, key))
            return node;
    }
    return nullptr;
}

// Does not look for duplicates: the caller must know the key is absent. The references move into
// the node and both sources are reset, so a later release of them cannot touch what the node now
// owns.
void CDS_Map::Append(uint32_t hash, ScriptValue* key, ScriptValue* value)
{
    auto* node = static_cast<Node*>(MEM_ALLOC(sizeof(Node)));
    DS_MoveValue(&node->entry.key, key);
    DS_MoveValue(&node->entry.value, value);
    *key = ScriptValue{};
    *value = ScriptValue{};
    node->hash = hash;

    Bucket& bucket = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    // Joining at the tail keeps a bucket in insertion order, which the walks expose.
    node->prev = bucket.tail;
    node->next = nullptr;
    if (bucket.tail != nullptr)
        bucket.tail->next = node;
    else
        bucket.head = node;
    bucket.tail = node;
    m_count++;
}

// Consumes both values whatever the outcome: they end up in a node or are released. An existing
// entry is left as it was.
bool CDS_Map::AddTaking(ScriptValue* key, ScriptValue* value)
{
    uint32_t hash = DS_MapKeyHash(*key);
    if (FindNode(*key, hash) != nullptr) {
        ReleaseValue(key);
        ReleaseValue(value);
        return false;
    }
    Append(hash, key, value);
    return true;
}

// The lock is let go on return, so a caller that goes on using the entry while other threads may
// change maps must hold its own DsMapGuard around both.
DsMapEntry* CDS_Map::Find(const ScriptValue& key)
{
    DsMapGuard guard;
    Node* node = FindNode(key, DS_MapKeyHash(key));
    return node != nullptr ? &node->entry : nullptr;
}

bool CDS_Map::Add(const ScriptValue& key, const ScriptValue& value)
{
    DsMapGuard guard;
    ScriptValue keyCopy, valueCopy;
    ShareValue(&keyCopy, key);
    ShareValue(&valueCopy, value);
    return AddTaking(&keyCopy, &valueCopy);
}

void CDS_Map::Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* previous)
{
    DsMapGuard guard;
    uint32_t hash = DS_MapKeyHash(key);
    Node* node = FindNode(key, hash);
    ScriptValue valueCopy;
    // Referenced before anything is released, because `value` may be the very entry being
    // overwritten or the same variable as `previous`.
    ShareValue(&valueCopy, value);
    if (previous != nullptr) {
        ReleaseValue(previous);
        // For a new key there is no old value, so `previous` receives the value being stored.
        ShareValue(previous, node != nullptr ? node->entry.value : valueCopy);
    }
    if (node != nullptr) {
        DS_TakeValue(&node->entry.value, &valueCopy);
        return;
    }
    ScriptValue keyCopy;
    ShareValue(&keyCopy, key);
    Append(hash, &keyCopy, &valueCopy);
}

// False means the key was absent and has now been added, not that nothing was stored.
bool CDS_Map::Replace(const ScriptValue& key, const ScriptValue& value)
{
    DsMapGuard guard;
    Node* node = FindNode(key, DS_MapKeyHash(key));
    if (node == nullptr) {
        Add(key, value);
        return false;
    }
    DS_StoreValue(&node->entry.value, value);
    return true;
}

bool CDS_Map::Delete(const ScriptValue& key)
{
    DsMapGuard guard;
    uint32_t hash = DS_MapKeyHash(key);
    Node* node = FindNode(key, hash);
    if (node == nullptr)
        return false;
    // A null prev or next marks the end of the bucket's list, where the head or tail must be moved
    // instead of a neighbour. `key` may be the node's own key, so it is not read once the release
    // below begins.
    Bucket& bucket = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        bucket.head = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        bucket.tail = node->prev;
    ReleaseValue(&node->entry.key);
    ReleaseValue(&node->entry.value);
    FreeMemory(node);
    m_count--;
    return true;
}

bool CDS_Map::Exists(const ScriptValue& key)
{
    return Find(key) != nullptr;
}

int32_t CDS_Map::Size() const
{
    DsMapGuard guard;
    return m_count;
}

bool CDS_Map::Empty() const
{
    return Size() == 0;
}

int32_t CDS_Map::BucketCount() const
{
    return m_mask + 1;
}

DsMapEntry* CDS_Map::FindFirst()
{
    DsMapGuard guard;
    for (int32_t b = 0; b <= m_mask; b++) {
        if (m_buckets[b].head != nullptr)
            return &m_buckets[b].head->entry;
    }
    return nullptr;
}

// Mirrors FindFirst: the tail of the highest filled bucket is where the NextEntry walk ends.
DsMapEntry* CDS_Map::FindLast()
{
    DsMapGuard guard;
    for (int32_t b = m_mask; b >= 0; b--) {
        if (m_buckets[b].tail != nullptr)
            return &m_buckets[b].tail->entry;
    }
    return nullptr;
}

// `entry` must be a live entry of this map, and the caller holds the lock.
DsMapEntry* CDS_Map::NextEntry(const DsMapEntry* entry) const
{
    const auto* node = reinterpret_cast<const Node*>(entry);
    if (node->next != nullptr)
        return &node->next->entry;
    // The stored hash gives the current bucket. With mask 7 and hash 45 that is bucket 5, so the
    // search goes on from bucket 6.
    for (int32_t b = static_cast<int32_t>(node->hash & static_cast<uint32_t>(m_mask)) + 1; b <= m_mask; b++) {
        if (m_buckets[b].head != nullptr)
            return &m_buckets[b].head->entry;
    }
    return nullptr;
}

// Walks from the start at each call, so stepping through a whole map this way costs quadratic
// time. Null comes back both for the last key and for a key not found.
DsMapEntry* CDS_Map::FindNext(const ScriptValue& key)
{
    DsMapGuard guard;
    for (DsMapEntry* entry = FindFirst(); entry != nullptr; entry = NextEntry(entry)) {
        if (KeysIdentical(entry->key, key))
            return NextEntry(entry);
    }
    return nullptr;
}

// `before` trails the walk by one entry, so the first key gives null, just as a missing key does.
DsMapEntry* CDS_Map::FindPrevious(const ScriptValue& key)
{
    DsMapGuard guard;
    DsMapEntry* before = nullptr;
    for (DsMapEntry* entry = FindFirst(); entry != nullptr; entry = NextEntry(entry)) {
        if (KeysIdentical(entry->key, key))
            return before;
        before = entry;
    }
    return nullptr;
}

void CDS_Map::Copy(const CDS_Map& source)
{
    if (&source == this)
        return;
    DsMapGuard guard;
    // Passing null means containers named by the old values are not collected for destruction. The
    // self-copy test above has to come first, or this would empty the source.
    RemoveAll(nullptr);
    for (int32_t b = 0; b <= source.m_mask; b++) {
        for (const Node* node = source.m_buckets[b].head; node != nullptr; node = node->next) {
            ScriptValue keyCopy, valueCopy;
            ShareValue(&keyCopy, node->entry.key);
            ShareValue(&valueCopy, node->entry.value);
            // The full hash is masked again with this map's own mask, so the two bucket counts may
            // differ. The source's keys are already distinct, so no lookup is needed.
            Append(node->hash, &keyCopy, &valueCopy);
        }
    }
}

void CDS_Map::RemoveAll(std::vector<DsNestedRef>* nested)
{
    DsMapGuard guard;
    // The refs are read out of the values, so they must be gathered before the loop below releases
    // them.
    if (nested != nullptr) {
        for (DsMapEntry* entry = FindFirst(); entry != nullptr; entry = NextEntry(entry)) {
            DsNestedRef ref;
            if (DS_NestedRefOf(entry->value, &ref))
                nested->push_back(ref);
        }
    }
    for (int32_t b = m_mask; b >= 0; b--) {
        Node* node = m_buckets[b].head;
        while (node != nullptr) {
            // Read before the node is freed.
            Node* next = node->next;
            ReleaseValue(&node->entry.key);
            ReleaseValue(&node->entry.value);
            FreeMemory(node);
            node = next;
        }
        m_buckets[b] = Bucket{nullptr, nullptr};
    }
    m_count = 0;
}

void CDS_Map::Clear()
{
    // Locks the process-wide mutex rather than a member, so the unlock on return still works if
    // the map has been destroyed by then.
    DsMapGuard guard;
    std::vector<DsNestedRef> nested;
    RemoveAll(&nested);
    // NOTE: may destroy this very map when one of its values named it;
    // nothing of the map is touched after this call.
    DS_DestroyNested(&nested);
}

// A non-null `text` wins and `real` is ignored. With a key already present the first value stays
// and the result is false.
bool CDS_Map::AddKeyValue(const char* key, double real, const char* text)
{
    DsMapGuard guard;
    ScriptValue keyValue = MakeString(key);
    ScriptValue value = text != nullptr ? MakeString(text) : MakeReal(real);
    return AddTaking(&keyValue, &value);
}

// ---------------------------------------------------------------------------
// The table and CreateDsMap
// ---------------------------------------------------------------------------

DsIdTable<CDS_Map>& DsMapTable()
{
    // Lives for the whole process (see DsListTable).
    static auto* table = new DsIdTable<CDS_Map>(&MapLock());
    return *table;
}

CDS_Map* DS_Map_Get(int32_t id)
{
    return DsMapTable().Get(id);
}

int32_t CreateDsMap(const DsMapPair* entries, size_t count)
{
    // The map is filled before it gets its id, so nothing can see it half
    // built.
    auto map = std::make_unique<CDS_Map>();
    for (size_t i = 0; i < count; i++)
        map->AddKeyValue(entries[i].key, entries[i].real, entries[i].text);
    return DsMapTable().Add(std::move(map));
}

int32_t CreateDsMap(std::initializer_list<DsMapPair> entries)
{
    return CreateDsMap(entries.begin(), entries.size());
}

// Each entry is three arguments: key, real, text, so a count of 2 reads six. Nothing converts
// them, so the real must be passed as a double (1.0, not 1) and an unused text as a null pointer.
int32_t CreateDsMap(int32_t count, ...)
{
    auto map = std::make_unique<CDS_Map>();
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; i++) {
        const char* key = va_arg(args, const char*);
        double real = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        map->AddKeyValue(key, real, text);
    }
    va_end(args);
    return DsMapTable().Add(std::move(map));
}

// ---------------------------------------------------------------------------
// Native functions
// ---------------------------------------------------------------------------

int32_t DS_Map_New()
{
    return DsMapTable().Add(std::make_unique<CDS_Map>());
}

void DS_Map_ClearId(int32_t id)
{
    // Held from the lookup to the end of the clear, so no other thread can destroy the map in
    // between.
    DsMapGuard guard;
    if (CDS_Map* map = DsMapTable().GetChecked(id))
        map->Clear();
}

void DS_Map_DestroyId(int32_t id)
{
    DsMapTable().Destroy(id, false);
}

bool DS_Map_AddInt(int32_t id, const char* key, int32_t value)
{
    DsMapGuard guard;
    return AddUnderTextKey(DsMapTable().GetChecked(id), key, MakeReal(value));
}

bool DS_Map_AddReal(int32_t id, const char* key, double value)
{
    DsMapGuard guard;
    return AddUnderTextKey(DsMapTable().GetChecked(id), key, MakeReal(value));
}

// Kept as Int64, since a Real holds whole numbers exactly only up to 2 to the power 53.
bool DS_Map_AddInt64(int32_t id, const char* key, int64_t value)
{
    DsMapGuard guard;
    return AddUnderTextKey(DsMapTable().GetChecked(id), key, MakeInt64(value));
}

bool DS_Map_AddString(int32_t id, const char* key, const char* text)
{
    DsMapGuard guard;
    return AddUnderTextKey(DsMapTable().GetChecked(id), key, MakeString(text));
}

bool DS_Map_AddList(int32_t id, const char* key, int32_t listId)
{
    DsMapGuard guard;
    CDS_Map* map = DsMapTable().GetChecked(id);
    if (map == nullptr)
        return false;
    ScriptValue value = MakeReal(listId);
    if (!DS_CheckNestedValue(value, NestedListMark))
        return false;
    // Marked before it is added, so the stored value carries the mark and a later Clear finds the
    // list as nested. A refused list id has already returned false with nothing added.
    value.kind |= NestedListMark;
    return AddUnderTextKey(map, key, value);
}

// Looks the id up without a report: a bad id only gives false.
bool DS_Map_AddRealDirect(int32_t id, const char* key, double value)
{
    DsMapGuard guard;
    return AddUnderTextKey(DsMapTable().Get(id), key, MakeReal(value));
}

bool DS_Map_AddStringDirect(int32_t id, const char* key, const char* text)
{
    DsMapGuard guard;
    return AddUnderTextKey(DsMapTable().Get(id), key, MakeString(text));
}
