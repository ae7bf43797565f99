// Writes the seed files of the vector-block fuzz target into the folder
// named by its argument: blocks of each version with shapes of every fill
// style, fringes, bitmaps of the raw formats, clipping entries, several
// frames and masks.
#include "Files/Runner/Writer/Writer_Vector.h"

#include <cstdio>
#include <string>

namespace {

// Fill and line are positions in the style lists of the group that holds the mesh. Each point has
// its fringe normal at the same position, four for the fill and three for the line, so a new point
// needs a normal too.
writer::VectorMeshRecord Square(float size, int32_t fill, int32_t line)
{
    writer::VectorMeshRecord mesh;
    mesh.fillStyle = fill;
    mesh.lineStyle = line;
    mesh.fillPoints = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    mesh.edgePairs = {{0, 1}, {2, 3}};
    mesh.fillTriangles = {{0, 1, 2}, {0, 2, 3}};
    // The fill's edges close into a loop with {3, 0}, and its normals point outwards, as {-1, -1}
    // does at corner (0, 0).
    mesh.fillFringeEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    mesh.fillFringeNormals = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    mesh.linePoints = {{0, 0}, {size, 0}, {size, 20}};
    mesh.lineTriangles = {{0, 1, 2}};
    mesh.lineFringeEdges = {{0, 1}};
    mesh.lineFringeNormals = {{0, -1}, {0, -1}, {0, 1}};
    return mesh;
}

writer::VectorSpriteRecord Sample(int32_t version)
{
    writer::VectorSpriteRecord sprite;
    sprite.version = version;
    sprite.versionWord = version != 4;

    writer::VectorItemRecord bitmap;
    bitmap.kind = 2;
    bitmap.id = 5;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 2;
    bitmap.parts[0] = std::vector<uint8_t>(16, 0x7F);
    // The copy keeps the kind and the 2 by 2 size; no fill refers to its id, 6.
    writer::VectorItemRecord palette = bitmap;
    palette.id = 6;
    palette.format = 5;
    palette.parts[0] = {0, 1, 0, 0, 1, 0, 0, 0};
    palette.parts[2] = {255, 0, 0, 255, 0, 0, 255, 128};

    writer::VectorFillRecord solid;
    solid.colour = 0xFF336699;
    writer::VectorFillRecord linear;
    linear.type = 2;
    linear.stops = {{0, 0xFF000000}, {128, 0x80FF0000}, {255, 0xFFFFFFFF}};
    writer::VectorFillRecord radial = linear;
    radial.gradientKind = 1;
    writer::VectorFillRecord fill;
    fill.type = 3;
    fill.bitmapId = 5;
    fill.fillKind = 1;
    writer::VectorFillRecord unknown;
    unknown.type = 7;

    writer::VectorItemRecord shape;
    shape.kind = 1;
    shape.id = 1;
    shape.groups.push_back({{solid, linear, radial, fill, unknown},
                            {0xFF00FF00},
                            {Square(400, 0, 0), Square(200, 1, -1), Square(300, 2, 0), Square(100, 3, -1)}});
    writer::VectorItemRecord other;
    other.kind = 9;
    // The order matters: the entries below name the shape by its position here, 2, and not by its
    // id, 1.
    sprite.items = {bitmap, palette, shape, other};

    writer::VectorEntryRecord mask;
    mask.item = 2;
    mask.depth = 1;
    // The range from depth 1 to 3 takes in the entry at depth 2 and leaves out the one at depth 4.
    mask.clipDepth = 3;
    writer::VectorEntryRecord drawn;
    drawn.item = 2;
    drawn.depth = 2;
    drawn.multiply = {128, 256, -256, 256};
    drawn.add = {10, 0, 0, -20};
    drawn.matrix = {1, 0.5f, 40, 0, 1, 20};
    writer::VectorEntryRecord last = drawn;
    last.depth = 4;
    sprite.left = -40;
    sprite.right = 800;
    sprite.bottom = 600;
    // The last frame has empty bounds and a clipping entry with nothing to clip.
    sprite.frames = {{0, 800, 0, 600, {mask, drawn, last}}, {0, 400, 0, 400, {drawn}}, {0, 0, 0, 0, {mask}}};
    sprite.maskWidth = 20;
    sprite.maskHeight = 10;
    std::vector<uint8_t> pixels(200, 0);
    // Sets 140 of the 20 by 10 mask's 200 pixels, leaving 30 clear at each end.
    for (size_t i = 30; i < 170; ++i)
        pixels[i] = 1;
    // The second mask is given as bytes directly, without going through the encoder.
    sprite.masks = {writer::EncodeVectorMask(pixels), {0x85, 0x00, 0xFF}};
    return sprite;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (int32_t version : {4, 5, 6}) {
        if (!writer::WriteVectorFile(folder + "/vector" + std::to_string(version) + ".qrs", Sample(version)))
            return 1;
    }
    writer::VectorSpriteRecord plain = Sample(6);
    // The mask size stays 20 by 10 although no mask is left.
    plain.masks.clear();
    plain.jpegTables = {0xFF, 0xD8, 0xFF, 0xD9, 0x01};
    return writer::WriteVectorFile(folder + "/plain.qrs", plain) ? 0 : 1;
}
