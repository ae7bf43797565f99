#include "game/datagen/Datagen_Pack.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace datagen {

namespace {

/// Transparent pixels kept between two images on a page, so that sampling
/// at an image's edge never reaches its neighbour.
constexpr int32_t GUTTER = 2;

uint8_t Alpha(const Image& image, int32_t x, int32_t y)
{
    return image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3];
}

/// The start of row `row` of an image's stored part.
const uint8_t* StoredRow(const Image& image, int32_t left, int32_t top, int32_t row)
{
    return image.rgba.data() +
           (static_cast<size_t>(top + row) * static_cast<size_t>(image.width) + static_cast<size_t>(left)) * 4;
}

/// A box on a page, edges exclusive.
struct Cell
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

bool Overlap(const Cell& a, const Cell& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const Cell& inner, const Cell& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

/// The free space of one page as the largest free boxes, which may overlap
/// one another: a box that fits in one of them is free.
class PageSpace
{
public:
    /// Where a box of this size goes: the free place whose bottom edge is
    /// highest, then the leftmost. False when none is large enough.
    bool Find(int32_t width, int32_t height, Cell* cell) const
    {
        bool found = false;
        for (const Cell& free : m_free) {
            if (width > free.width || height > free.height)
                continue;
            if (!found || free.y + height < cell->y + cell->height ||
                (free.y + height == cell->y + cell->height && free.x < cell->x)) {
                *cell = Cell{free.x, free.y, width, height};
                found = true;
            }
        }
        return found;
    }

    /// Marks `used` taken: every free box it overlaps gives way to the
    /// parts of it left, above, right and below of `used`.
    void Take(const Cell& used)
    {
        std::vector<Cell> parts;
        size_t kept = 0;
        for (const Cell& free : m_free) {
            if (!Overlap(free, used)) {
                m_free[kept++] = free;
                continue;
            }
            if (used.x > free.x)
                parts.push_back(Cell{free.x, free.y, used.x - free.x, free.height});
            if (used.x + used.width < free.x + free.width)
                parts.push_back(
                    Cell{used.x + used.width, free.y, free.x + free.width - used.x - used.width, free.height});
            if (used.y > free.y)
                parts.push_back(Cell{free.x, free.y, free.width, used.y - free.y});
            if (used.y + used.height < free.y + free.height)
                parts.push_back(
                    Cell{free.x, used.y + used.height, free.width, free.y + free.height - used.y - used.height});
        }
        m_free.resize(kept);
        // A part inside another box adds nothing (of two equal parts the
        // first stays). No box left whole lies inside a part: each part
        // lies inside a box that no other box lay inside.
        for (size_t i = 0; i < parts.size(); i++) {
            bool covered = std::any_of(m_free.begin(), m_free.begin() + static_cast<std::ptrdiff_t>(kept),
                                       [&](const Cell& box) { return Inside(parts[i], box); });
            for (size_t j = 0; j < parts.size() && !covered; j++) {
                if (j != i && Inside(parts[i], parts[j]))
                    covered = !Inside(parts[j], parts[i]) || j < i;
            }
            if (!covered)
                m_free.push_back(parts[i]);
        }
    }

private:
    std::vector<Cell> m_free{Cell{0, 0, PAGE_SIZE_MAX, PAGE_SIZE_MAX}};
};

} // namespace

void GrowInkBox(const Image& image, InkBox& box)
{
    for (int32_t y = 0; y < image.height; y++) {
        for (int32_t x = 0; x < image.width; x++) {
            if (Alpha(image, x, y) == 0)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
}

int32_t TexturePacker::Add(const Image& image, bool trim)
{
    Item item{&image, 0, 0, image.width, image.height};
    if (trim) {
        InkBox box{image.width, image.height, -1, -1};
        GrowInkBox(image, box);
        if (box.right < 0)
            item = Item{&image, 0, 0, 1, 1};
        else
            item = Item{&image, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1};
    }
    m_items.push_back(item);
    return static_cast<int32_t>(m_items.size()) - 1;
}

bool TexturePacker::Pack(std::vector<writer::TexturePageEntryRecord>& entries, std::vector<Image>& pages) const
{
    // An image with the same stored pixels as an earlier one shares its
    // place: `stored[i]` is the item whose place item i takes.
    std::vector<size_t> stored(m_items.size());
    std::map<std::pair<uint64_t, std::pair<int32_t, int32_t>>, std::vector<size_t>> byPixels;
    for (size_t index = 0; index < m_items.size(); index++) {
        const Item& item = m_items[index];
        stored[index] = index;
        uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (int32_t row = 0; row < item.height; row++) {
            const uint8_t* pixels = StoredRow(*item.image, item.left, item.top, row);
            for (size_t i = 0; i < static_cast<size_t>(item.width) * 4; i++)
                hash = (hash ^ pixels[i]) * 1099511628211ull;
        }
        std::vector<size_t>& same = byPixels[{hash, {item.width, item.height}}];
        for (size_t earlier : same) {
            const Item& other = m_items[earlier];
            bool equal = true;
            for (int32_t row = 0; row < item.height && equal; row++)
                equal = std::memcmp(StoredRow(*item.image, item.left, item.top, row),
                                    StoredRow(*other.image, other.left, other.top, row),
                                    static_cast<size_t>(item.width) * 4) == 0;
            if (equal) {
                stored[index] = earlier;
                break;
            }
        }
        if (stored[index] == index)
            same.push_back(index);
    }

    // Tallest images first, each where its bottom edge comes highest on
    // the first page it fits on (then leftmost).
    std::vector<size_t> order;
    for (size_t index = 0; index < m_items.size(); index++) {
        if (stored[index] == index)
            order.push_back(index);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (m_items[a].height != m_items[b].height)
            return m_items[a].height > m_items[b].height;
        return m_items[a].width > m_items[b].width;
    });

    struct Place
    {
        int32_t page, x, y;
    };
    std::vector<Place> places(m_items.size());
    std::vector<PageSpace> spaces;
    std::vector<std::pair<int32_t, int32_t>> pageSizes; // used width, height
    for (size_t index : order) {
        const Item& item = m_items[index];
        int32_t width = item.width + GUTTER, height = item.height + GUTTER;
        if (width > PAGE_SIZE_MAX || height > PAGE_SIZE_MAX)
            return false;
        size_t page = 0;
        Cell cell;
        while (page < spaces.size() && !spaces[page].Find(width, height, &cell))
            page++;
        if (page == spaces.size()) {
            spaces.emplace_back();
            pageSizes.emplace_back(0, 0);
            spaces[page].Find(width, height, &cell);
        }
        spaces[page].Take(cell);
        places[index] = Place{static_cast<int32_t>(page), cell.x + GUTTER / 2, cell.y + GUTTER / 2};
        auto& [usedWidth, usedHeight] = pageSizes[page];
        usedWidth = std::max(usedWidth, cell.x + width);
        usedHeight = std::max(usedHeight, cell.y + height);
    }
    for (size_t index = 0; index < m_items.size(); index++)
        places[index] = places[stored[index]];

    pages.assign(pageSizes.size(), Image{});
    for (size_t i = 0; i < pages.size(); i++) {
        pages[i].width = pageSizes[i].first;
        pages[i].height = pageSizes[i].second;
        pages[i].rgba.assign(static_cast<size_t>(pages[i].width) * static_cast<size_t>(pages[i].height) * 4, 0);
    }
    entries.clear();
    for (size_t index = 0; index < m_items.size(); index++) {
        const Item& item = m_items[index];
        const Place& place = places[index];
        Image& target = pages[static_cast<size_t>(place.page)];
        for (int32_t row = 0; row < item.height; row++) {
            const uint8_t* from = StoredRow(*item.image, item.left, item.top, row);
            uint8_t* to = target.rgba.data() + (static_cast<size_t>(place.y + row) * static_cast<size_t>(target.width) +
                                                static_cast<size_t>(place.x)) *
                                                   4;
            std::memcpy(to, from, static_cast<size_t>(item.width) * 4);
        }
        writer::TexturePageEntryRecord entry;
        entry.sourceX = static_cast<int16_t>(place.x);
        entry.sourceY = static_cast<int16_t>(place.y);
        entry.sourceWidth = static_cast<int16_t>(item.width);
        entry.sourceHeight = static_cast<int16_t>(item.height);
        entry.targetX = static_cast<int16_t>(item.left);
        entry.targetY = static_cast<int16_t>(item.top);
        entry.targetWidth = static_cast<int16_t>(item.width);
        entry.targetHeight = static_cast<int16_t>(item.height);
        entry.boundWidth = static_cast<int16_t>(item.image->width);
        entry.boundHeight = static_cast<int16_t>(item.image->height);
        entry.page = static_cast<int16_t>(place.page);
        entries.push_back(entry);
    }
    return true;
}

} // namespace datagen
