#include "game/datagen/Datagen_Pack.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace datagen {

namespace {

/// Transparent pixels kept between two images on a page, so that sampling
/// at an image's edge never reaches its neighbour.
constexpr int32_t GUTTER = 2;

uint8_t Alpha(const Image& image, int32_t x, int32_t y)
{
    return image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3];
}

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
    // Shelves, tallest images first: each page fills row by row.
    std::vector<size_t> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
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
    std::vector<std::pair<int32_t, int32_t>> pageSizes; // used width, height
    int32_t page = -1, shelfX = 0, shelfY = 0, shelfHeight = 0;
    for (size_t index : order) {
        const Item& item = m_items[index];
        int32_t width = item.width + GUTTER, height = item.height + GUTTER;
        if (width > PAGE_SIZE_MAX || height > PAGE_SIZE_MAX)
            return false;
        if (page >= 0 && shelfX + width > PAGE_SIZE_MAX) {
            shelfY += shelfHeight;
            shelfX = 0;
            shelfHeight = 0;
        }
        if (page < 0 || shelfY + height > PAGE_SIZE_MAX) {
            page++;
            pageSizes.emplace_back(0, 0);
            shelfX = shelfY = shelfHeight = 0;
        }
        places[index] = Place{page, shelfX + GUTTER / 2, shelfY + GUTTER / 2};
        shelfX += width;
        shelfHeight = std::max(shelfHeight, height);
        auto& [usedWidth, usedHeight] = pageSizes[static_cast<size_t>(page)];
        usedWidth = std::max(usedWidth, shelfX);
        usedHeight = std::max(usedHeight, shelfY + shelfHeight);
    }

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
            const uint8_t* from = item.image->rgba.data() +
                                  (static_cast<size_t>(item.top + row) * static_cast<size_t>(item.image->width) +
                                   static_cast<size_t>(item.left)) *
                                      4;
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
