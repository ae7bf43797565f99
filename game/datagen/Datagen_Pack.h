// Texture pages: every sprite frame, background and font page of the game
// placed on as few pages as fit, transparent borders trimmed away and
// images with the same pixels stored once, with the texture-page entry that
// finds each image again.
#pragma once

#include "game/datagen/Datagen_Assets.h"

#include "Files/Runner/Writer/Writer_Texture.h"

#include <cstdint>
#include <vector>

namespace datagen {

/// The largest texture page, in pixels a side.
constexpr int32_t PAGE_SIZE_MAX = 4096;

/// A box of pixels, edges inclusive; empty while `right` is below 0.
struct InkBox
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

/// Grows `box` over every pixel of `image` that is not fully transparent.
/// Start from {width, height, -1, -1} to get an image's own box.
void GrowInkBox(const Image& image, InkBox& box);

class TexturePacker
{
public:
    /// Adds an image (kept by address: it must outlive the packer) and
    /// answers the index of its texture-page entry.
    /// With `trim`, only the part inside its transparent border is stored
    /// (the entry keeps the whole image's size); a wholly transparent image
    /// keeps one pixel.
    int32_t Add(const Image& image, bool trim);

    /// Places every image: the entries (in the order added) and the pages,
    /// each as small as its images let it be. Images whose stored parts
    /// have the same pixels share one place. The same images in the same
    /// order give the same pages. False when an image is larger than a page.
    bool Pack(std::vector<writer::TexturePageEntryRecord>& entries, std::vector<Image>& pages) const;

private:
    struct Item
    {
        const Image* image;
        int32_t left, top, width, height; // the stored part
    };
    std::vector<Item> m_items;
};

} // namespace datagen
