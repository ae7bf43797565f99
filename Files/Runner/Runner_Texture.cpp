#include "Files/Runner/Runner_Texture.h"

#include "Files/Code/Code_Console.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <malloc.h>

namespace {

TexturePageLoader g_loader = nullptr;

struct EntryTable
{
    uint32_t count = 0;
    uint32_t offset = 0; // of the first entry offset
};
EntryTable g_entries;
std::vector<int32_t> g_pageIds;

uint32_t EntryOffset(const GameDataView& data, uint32_t index)
{
    uint32_t entry = 0;
    if (index >= g_entries.count || !data.ReadU32(g_entries.offset + 4 * static_cast<size_t>(index), &entry))
        return 0;
    return entry;
}

struct Page
{
    bool present = false; // an empty slot makes no texture
    uint32_t flags = 0;
    uint32_t image = 0;       // offset, 0 for none
    uint32_t imageLength = 0; // bytes up to the next image or the chunk's end
};

enum PagesProblem
{
    PAGES_SOUND,
    PAGES_TABLE_OUTSIDE,
    PAGES_PAGE_OUTSIDE,
    PAGES_IMAGE_OUTSIDE,
};

// The texture-page chunk's pages. Each image runs to the start of the next
// one, or to the end of the chunk: the decoder must never read past its
// own image. `failed` is the page a problem is about.
PagesProblem ReadPages(const GameDataView& data, uint32_t offset, uint32_t length, std::vector<Page>& pages,
                       uint32_t* failed)
{
    GameDataReader body(data, offset, length);
    uint32_t count = body.List(0);
    if (body.Failed())
        return PAGES_TABLE_OUTSIDE;
    pages.assign(count, Page{});
    std::vector<uint32_t> starts;
    uint64_t chunkEnd = static_cast<uint64_t>(offset) + length;
    for (uint32_t i = 0; i < count; i++) {
        *failed = i;
        uint32_t record = body.U32(4 + 4 * static_cast<size_t>(i));
        if (record == 0)
            continue;
        GameDataReader page = GameDataReader::Record(data, record);
        pages[i].present = true;
        pages[i].flags = page.U32(0);
        pages[i].image = page.U32(4);
        if (page.Failed())
            return PAGES_PAGE_OUTSIDE;
        if (pages[i].image != 0) {
            if (pages[i].image < offset || pages[i].image >= chunkEnd)
                return PAGES_IMAGE_OUTSIDE;
            starts.push_back(pages[i].image);
        }
    }
    std::sort(starts.begin(), starts.end());
    for (Page& page : pages) {
        if (page.image == 0)
            continue;
        auto next = std::upper_bound(starts.begin(), starts.end(), page.image);
        uint64_t end = next != starts.end() ? *next : chunkEnd;
        page.imageLength = static_cast<uint32_t>(end - page.image);
    }
    return PAGES_SOUND;
}

// While the pages are made, memory freed goes back to the system instead
// of being kept for the engine's next blocks (SYSTEM_TRIM_THRESHOLD): each
// page's decoded pixels, tens of megabytes on the heap of the thread that
// decoded them, are freed once its texture holds them, and nothing takes
// that memory again. At the end, free memory amid the heap goes too.
class GiveBackFreedMemory
{
public:
    GiveBackFreedMemory() { mallopt(M_TRIM_THRESHOLD, 0); }
    ~GiveBackFreedMemory()
    {
        malloc_trim(0);
        mallopt(M_TRIM_THRESHOLD, SYSTEM_TRIM_THRESHOLD);
    }
    GiveBackFreedMemory(const GiveBackFreedMemory&) = delete;
    GiveBackFreedMemory& operator=(const GiveBackFreedMemory&) = delete;
};

} // namespace

void Texture_DecodePagesAhead(const GameDataView& data)
{
    // Outside the load's pass nothing is charged or reported: a table that
    // is not sound is left for the load to report.
    std::vector<GameDataChunk> chunks;
    if (!GameData_ListChunks(data, &chunks))
        return;
    for (const GameDataChunk& chunk : chunks) {
        if (std::memcmp(chunk.tag, "TXTR", 4) != 0)
            continue;
        std::vector<Page> pages;
        uint32_t failed = 0;
        if (ReadPages(data, chunk.offset, chunk.length, pages, &failed) != PAGES_SOUND)
            return;
        std::vector<std::pair<const uint8_t*, uint32_t>> images;
        for (const Page& page : pages) {
            if (page.present && page.image != 0 && data.Contains(page.image, page.imageLength))
                images.emplace_back(data.Base() + page.image, page.imageLength);
        }
        GR_D3D_DecodeAhead(images);
        return;
    }
}

void Texture_SetPageLoader(TexturePageLoader loader)
{
    g_loader = loader;
}

bool Texture_ReadPageEntries(const GameDataView& data, uint32_t offset, uint32_t length)
{
    GameDataReader body(data, offset, length);
    uint32_t count = body.List(0);
    if (body.Failed())
        return GameData_Fail("the texture-page entry table does not fit its chunk");
    // Entries are read in place by other modules: check them all now.
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = body.U32(4 + 4 * static_cast<size_t>(i));
        if (entry != 0 && !data.Contains(entry, TEXTURE_PAGE_ENTRY_SIZE))
            return GameData_Fail("texture-page entry %u lies outside the data", i);
    }
    g_entries.count = count;
    g_entries.offset = offset + 4;
    return true;
}

bool LoadTexturePages(const GameDataView& data, uint32_t offset, uint32_t length)
{
    std::vector<Page> pages;
    uint32_t failed = 0;
    switch (ReadPages(data, offset, length, pages, &failed)) {
    case PAGES_SOUND:
        break;
    case PAGES_TABLE_OUTSIDE:
        return GameData_Fail("the texture page table does not fit its chunk");
    case PAGES_PAGE_OUTSIDE:
        return GameData_Fail("texture page %u lies outside the data", failed);
    case PAGES_IMAGE_OUTSIDE:
        return GameData_Fail("the image of texture page %u lies outside its chunk", failed);
    }
    const auto count = static_cast<uint32_t>(pages.size());

    g_pageIds.assign(count, -1);
    if (g_loader == nullptr) {
        // NOTE: the renderer installs its texture loader when it exists;
        // until then the pages are left for it.
        if (count > 0)
            DebugConsole->Output("LoadTexturePages: no texture loader, %u pages not made\n", count);
        return true;
    }
    GiveBackFreedMemory giveBack;
    for (uint32_t i = 0; i < count; i++) {
        if (!pages[i].present)
            continue;
        const uint8_t* image = nullptr;
        uint32_t imageLength = 0;
        if (pages[i].image != 0) {
            // The image is charged to the load each time a page uses it:
            // pages that share one image cannot decode it without bound.
            imageLength = pages[i].imageLength;
            image = data.At(pages[i].image, imageLength);
            if (image == nullptr)
                return false; // the budget is spent, and says so
        }
        g_pageIds[i] = g_loader(image, imageLength, (pages[i].flags & 1) != 0);
    }
    // Pixels decoded ahead for pages that were not made go now.
    GR_D3D_EndDecodeAhead();

    for (uint32_t i = 0; i < g_entries.count; i++) {
        uint32_t entry = EntryOffset(data, i);
        if (entry == 0)
            continue;
        int16_t page = 0;
        if (!data.ReadI16(entry + TEXTURE_PAGE_ENTRY_PAGE, &page))
            return GameData_Fail("texture-page entry %u lies outside the data", i);
        if (page < 0 || static_cast<uint32_t>(page) >= count) {
            DebugConsole->Output("what!!!!\n");
            continue;
        }
        auto id = static_cast<uint16_t>(g_pageIds[static_cast<size_t>(page)]);
        std::memcpy(data.Base() + entry + TEXTURE_PAGE_ENTRY_PAGE, &id, sizeof id);
    }
    return true;
}

const std::vector<int32_t>& Texture_PageIds()
{
    return g_pageIds;
}

uint32_t Texture_EntryCount()
{
    return g_entries.count;
}

uint32_t Texture_EntryOffset(uint32_t index)
{
    return EntryOffset(GameData, index);
}

void Texture_Unload()
{
    g_entries = EntryTable{};
    g_pageIds.clear();
}
