// The atlas text reader.
#include "Files/Animation/Animation_Atlas.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The largest page or region side the reader accepts.
constexpr int32_t ATLAS_MAX_SIDE = 1 << 20;

// The result is a view into the same characters, so it lives no longer than the text it was cut
// from. Text made up of blanks comes back empty, which Atlas_Create takes as a blank line.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// One line at a time from the text, without its end-of-line.
class LineReader
{
public:
    LineReader(const char* text, size_t length) : m_text(text, length) {}
    bool Next(std::string_view* line)
    {
        // When the last line has no '\n', m_at ends one past the size; when it has one, m_at ends
        // exactly at the size. Both stop here, so "a\n" gives the line "a" and no empty line after
        // it.
        if (m_at > m_text.size() || (m_at == m_text.size()))
            return false;
        size_t end = m_text.find('\n', m_at);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view raw = m_text.substr(m_at, end - m_at);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        *line = raw;
        m_at = end + 1;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
};

// Splits "key: value" into its trimmed key and value; false without ':'.
bool SplitField(std::string_view line, std::string_view* key, std::string_view* value)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    *key = Trim(line.substr(0, colon));
    *value = Trim(line.substr(colon + 1));
    return true;
}

// Reads a whole decimal number and leaves *out untouched on failure. Negative numbers pass,
// because offsets may have them; PlaceRegion turns away negative positions and sizes.
bool ParseInt(std::string_view text, int32_t* out)
{
    text = Trim(text);
    // Up to 15 characters plus the terminator fit the 16-byte buffer. The copy is needed because
    // strtol wants a terminated string and a view has no terminator.
    if (text.empty() || text.size() > 15)
        return false;
    char buffer[16];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(buffer, &end, 10);
    // The end test refuses trailing characters such as "12px". The range keeps later sums small: a
    // position plus a side is at most 2^21, far inside int32_t.
    if (errno != 0 || end != buffer + text.size() || value < -ATLAS_MAX_SIDE || value > ATLAS_MAX_SIDE)
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// "a, b" into two whole numbers.
bool ParsePair(std::string_view value, int32_t* a, int32_t* b)
{
    // The split is at the first comma, so "1,2,3" leaves "2,3" for the second number, which
    // ParseInt refuses. When the second number fails, *a is already written; Atlas_Create drops
    // the whole atlas then.
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos)
        return false;
    return ParseInt(value.substr(0, comma), a) && ParseInt(value.substr(comma + 1), b);
}

bool ParseRotate(std::string_view value, bool* rotate)
{
    if (value == "true" || value == "90") {
        *rotate = true;
        return true;
    }
    if (value == "false" || value == "0") {
        *rotate = false;
        return true;
    }
    return false;
}

bool IsIndented(std::string_view line)
{
    return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

// Texture coordinates from the page size, and the check that the region
// lies on its page as the atlas gives it (`bounds`: the header's size, or
// the page's when the header gave none).
bool PlaceRegion(AtlasRegion& region, const AtlasPage& page, const std::pair<int32_t, int32_t>& bounds)
{
    // The sides as they lie on the page: a rotated region of size 16, 8 covers 8 across and 16
    // down.
    const int32_t across = region.rotate ? region.height : region.width;
    const int32_t down = region.rotate ? region.width : region.height;
    if (region.width <= 0 || region.height <= 0 || region.x < 0 || region.y < 0 || region.x + across > bounds.first ||
        region.y + down > bounds.second)
        return false;
    // One original side at or below zero is enough to replace both with the packed size, so the
    // two come from the same source.
    if (region.originalWidth <= 0 || region.originalHeight <= 0) {
        region.originalWidth = region.width;
        region.originalHeight = region.height;
    }
    const float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
    // For xy 2, 2 and size 16, 16 on a 64 by 32 page: u = 2/64 = 0.03125, v = 2/32 = 0.0625, u2 =
    // 18/64 = 0.28125 and v2 = 18/32 = 0.5625. endHeader has already refused a page side of zero,
    // so the divisions hold.
    region.u = static_cast<float>(region.x) / pw;
    region.v = static_cast<float>(region.y) / ph;
    region.u2 = static_cast<float>(region.x + across) / pw;
    region.v2 = static_cast<float>(region.y + down) / ph;
    return true;
}

} // namespace

CAtlas::~CAtlas()
{
    // This also runs when Atlas_Create gives up half way. The hook can then meet a page that the
    // create hook has not had yet, with rendererObject still -1.
    if (hooks.dispose != nullptr)
        for (AtlasPage& page : pages)
            hooks.dispose(page);
}

const AtlasRegion* CAtlas::FindRegion(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The search is linear and compares exact names. The pointer goes into `regions`, so it holds
    // while the atlas lives and that vector is not changed.
    for (const AtlasRegion& region : regions)
        if (region.name == name)
            return &region;
    return nullptr;
}

std::unique_ptr<CAtlas> Atlas_Create(const char* text, size_t length, const char* folder,
                                     const AtlasTextureHooks& hooks)
{
    if (text == nullptr)
        return nullptr;
    auto atlas = std::make_unique<CAtlas>();
    // The hooks are stored before the first page is added, so an early return disposes the pages
    // read so far.
    atlas->hooks = hooks;
    LineReader lines(text, length);
    std::string_view line;
    // A null page means that the next non-blank line names a new page; a null region means that no
    // region is open. Both point into vectors that can move their elements when they grow, so they
    // are taken again after each push_back.
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool inHeader = false;
    // Per page, the size the regions are placed in.
    std::vector<std::pair<int32_t, int32_t>> bounds;

    // Ends the page header: the hook gets its path, then its size must hold.
    auto endHeader = [&]() -> bool {
        inHeader = false;
        // The header's size is kept before the hook can replace it. With a header of 64, 32 and a
        // hook that sets 128, 64, regions are checked against 64, 32 but their texture coordinates
        // are divided by 128, 64.
        const std::pair<int32_t, int32_t> declared(page->width, page->height);
        if (hooks.create != nullptr) {
            std::string path = std::string(folder != nullptr ? folder : "") + page->name;
            hooks.create(*page, path.c_str());
        }
        bounds.push_back(declared.first > 0 && declared.second > 0 ? declared
                                                                   : std::make_pair(page->width, page->height));
        return page->width > 0 && page->height > 0 && page->width <= ATLAS_MAX_SIDE && page->height <= ATLAS_MAX_SIDE;
    };
    // A region is placed once its lines are over, since rotate, xy and size may come in any order.
    // Having no open region counts as success.
    auto endRegion = [&]() -> bool {
        if (region == nullptr)
            return true;
        const auto pageIndex = static_cast<size_t>(region->page);
        const bool placed =
            pageIndex < bounds.size() && PlaceRegion(*region, atlas->pages[pageIndex], bounds[pageIndex]);
        region = nullptr;
        return placed;
    };

    while (lines.Next(&line)) {
        std::string_view trimmed = Trim(line);
        if (trimmed.empty()) {
            // A blank line ends the page.
            if ((inHeader && !endHeader()) || !endRegion())
                return nullptr;
            page = nullptr;
            continue;
        }
        if (page == nullptr) {
            if (atlas->pages.size() >= ATLAS_MAX_PAGES)
                return nullptr;
            atlas->pages.push_back(AtlasPage{std::string(trimmed), 0, 0, -1});
            page = &atlas->pages.back();
            inHeader = true;
            continue;
        }
        std::string_view key, value;
        const bool isField = SplitField(trimmed, &key, &value);
        // The indentation is tested on the raw line, because trimming removed it. An indented line
        // or a line without ':' ends the header.
        if (inHeader && isField && !IsIndented(line)) {
            if (key == "size" && !ParsePair(value, &page->width, &page->height))
                return nullptr;
            continue;
        }
        if (inHeader && !endHeader())
            return nullptr;
        if (isField && region != nullptr) {
            bool ok = true;
            if (key == "rotate")
                ok = ParseRotate(value, &region->rotate);
            else if (key == "xy")
                ok = ParsePair(value, &region->x, &region->y);
            else if (key == "size")
                ok = ParsePair(value, &region->width, &region->height);
            else if (key == "orig")
                ok = ParsePair(value, &region->originalWidth, &region->originalHeight);
            else if (key == "offset")
                ok = ParsePair(value, &region->offsetX, &region->offsetY);
            if (!ok)
                return nullptr;
            continue;
        }
        if (isField)
            return nullptr; // a field outside any region
        // A region's name.
        if (!endRegion() || atlas->regions.size() >= ATLAS_MAX_REGIONS)
            return nullptr;
        AtlasRegion next;
        next.name = std::string(trimmed);
        next.page = static_cast<int32_t>(atlas->pages.size() - 1);
        atlas->regions.push_back(std::move(next));
        region = &atlas->regions.back();
    }
    // Text that stops without a blank line still has its last header or region open, so they are
    // closed here as the blank line would do it.
    if ((inHeader && !endHeader()) || !endRegion() || atlas->pages.empty())
        return nullptr;
    return atlas;
}

std::unique_ptr<CAtlas> Atlas_CreateFromFile(const char* path, const AtlasTextureHooks& hooks)
{
    std::string text;
    if (path == nullptr || !Animation_ReadFile(path, &text))
        return nullptr;
    std::string folder(path);
    const size_t cut = folder.find_last_of("/\\");
    // "art/hero.atlas" gives "art/", so the page name can be appended directly; a path without a
    // separator gives an empty folder.
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    return Atlas_Create(text.data(), text.size(), folder.c_str(), hooks);
}

bool Animation_ReadFile(const char* path, std::string* contents)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    // The string is cleared after the file has opened, so a failed open leaves it as it was. A
    // read error further down returns false with the bytes read so far still in it.
    contents->clear();
    char buffer[65536];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents->append(buffer, n);
    // fread gives 0 both at the end of the file and on an error; ferror tells the two apart.
    if (std::ferror(file) != 0)
        ok = false;
    std::fclose(file);
    return ok;
}
