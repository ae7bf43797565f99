/*
 * Allocates, grows, copies and frees parse trees. A root is an allocation of its own, while the
 * children of a node sit side by side in one block. Adding a child may move that block, so
 * pointers to earlier children must not be kept across ParseNode_AddChild on the same parent.
 * Walks keep their pending nodes in a vector, so deeply nested code cannot exhaust the call stack.
 */
#include "Files/Exec/Exec_ParseNode.h"

#include "Platform/MemoryManager.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

static_assert(std::is_trivially_copyable_v<ParseNode>, "child blocks move nodes byte by byte");

namespace {

// Room in a node's child block, in nodes.
int32_t Capacity(const ParseNode& node)
{
    // Capacity is not stored in the node but derived from the size of its allocation.
    return static_cast<int32_t>(MemoryManager::GetSize(node.children) / sizeof(ParseNode));
}

// Frees the child blocks below `node` and every constant in them, walking
// with a list of pending blocks instead of the call stack.
void FreeBelow(ParseNode* node)
{
    std::vector<ParseNode*> blocks;
    std::vector<std::pair<ParseNode*, int32_t>> pending;
    if (node->children != nullptr)
        pending.emplace_back(node->children, node->count);
    while (!pending.empty()) {
        auto [block, count] = pending.back();
        pending.pop_back();
        blocks.push_back(block);
        for (int32_t i = 0; i < count; i++) {
            ReleaseValue(&block[i].constant);
            if (block[i].children != nullptr)
                pending.emplace_back(block[i].children, block[i].count);
        }
    }
    for (ParseNode* block : blocks)
        FreeMemory(block);
    // The node is left as a leaf with its own constant intact; callers that discard the node
    // release that themselves.
    node->children = nullptr;
    node->count = 0;
}

} // namespace

// Releases what the node holds before resetting it, so raw memory must go through ParseNode_Clear
// first.
void ParseNode_Init(ParseNode* node, int32_t position)
{
    FreeBelow(node);
    ReleaseValue(&node->constant);
    node->kind = NODE_NO_STATEMENT;
    node->value = 0;
    node->target = 0;
    node->position = position;
}

// Pass `freeSelf` only for a node from ParseNode_New; a node inside a child block is not an
// allocation of its own.
void ParseNode_Free(ParseNode* node, bool freeSelf)
{
    if (node == nullptr)
        return;
    FreeBelow(node);
    ReleaseValue(&node->constant);
    if (freeSelf)
        FreeMemory(node);
}

// Forgets children and constant without freeing them. It suits raw memory, or a node whose
// contents now belong to another; otherwise they leak.
void ParseNode_Clear(ParseNode* node)
{
    node->children = nullptr;
    node->count = 0;
    node->constant = ScriptValue{};
}

ParseNode* ParseNode_New()
{
    auto* node = static_cast<ParseNode*>(MEM_ALLOC(sizeof(ParseNode)));
    return new (node) ParseNode{};
}

// Overwrites `target` without releasing its old contents, so it must own nothing beforehand.
void ParseNode_Copy(ParseNode* target, const ParseNode& source)
{
    // Pairs of (copy, original) whose children are still to be copied.
    std::vector<std::pair<ParseNode*, const ParseNode*>> pending;
    pending.emplace_back(target, &source);
    while (!pending.empty()) {
        auto [copy, original] = pending.back();
        pending.pop_back();
        *copy = *original;
        // The plain assignment duplicated the original's ownership; it is dropped before a proper
        // share is taken, or both nodes would release the same value.
        copy->constant = ScriptValue{};
        ShareValue(&copy->constant, original->constant);
        copy->children = nullptr;
        copy->count = 0;
        if (original->count > 0) {
            // The block gets its full size at once, so the child addresses queued below stay valid
            // until each is filled.
            copy->children = static_cast<ParseNode*>(MEM_ALLOC(sizeof(ParseNode) * original->count));
            copy->count = original->count;
            for (int32_t i = 0; i < original->count; i++)
                pending.emplace_back(&copy->children[i], &original->children[i]);
        }
    }
}

ParseNode* ParseNode_AddChild(ParseNode* node)
{
    if (node->count >= Capacity(*node)) {
        // Room goes 2, 4, 8. A copied block fits exactly, so one of 3 nodes grows to 6 at its
        // first addition.
        size_t capacity = node->count < 2 ? 2 : static_cast<size_t>(node->count) * 2;
        // The block comes back zero-filled beyond the old payload.
        MEM_REALLOC_REF(node->children, capacity * sizeof(ParseNode));
    }
    ParseNode* child = &node->children[node->count++];
    std::memset(static_cast<void*>(child), 0, sizeof(ParseNode));
    return child;
}

void ParseNode_FreeChildren(ParseNode* node)
{
    FreeBelow(node);
}

const ParseNode* ParseNode_FindDeeperThan(const ParseNode& root, int32_t depth)
{
    // Nodes still to visit with their depth; children pushed last-first so
    // that the walk goes in text order.
    std::vector<std::pair<const ParseNode*, int32_t>> pending;
    pending.emplace_back(&root, 0);
    while (!pending.empty()) {
        auto [node, level] = pending.back();
        pending.pop_back();
        // The root is level 0, so a depth of 2 finds the first great-grandchild in text order.
        // Testing before pushing children keeps the walk from going any deeper.
        if (level > depth)
            return node;
        for (int32_t i = node->count - 1; i >= 0; i--)
            pending.emplace_back(&node->children[i], level + 1);
    }
    return nullptr;
}
