// A tiny skeleton and its atlas, shared by the skeleton tests, the fuzz
// seeds and the benchmark.
//
// Bones: root at the origin; "upper" on root at (10, 0) turned 90 degrees;
// "lower" on upper at (20, 0). In the setup pose upper lies at (10, 0) with
// its x axis along world y, and lower at (10, 20).
// Slots: "body" on upper showing the region "torso" (8 x 4); "arm" on lower
// with no setup attachment. The default skin also holds, for "arm", the
// weighted mesh "hand" and the bounding box "hitbox" (a 4 x 4 square
// around lower).
// Animations: "walk" (1 s: upper turns 0 -> 90 on top of its setup, root
// moves 0 -> 10 along x, body fades from white to clear) and "jump" (one
// key at 0: upper at +30, arm shows "hand"). A second skin, "armour",
// holds another "torso" for body.
#pragma once

namespace skeletonfixture {

// How near a position, angle or colour read back must lie to the value
// worked out by hand.
inline constexpr float NEAR = 1e-4f;

inline const char* const ATLAS = "\n"
                                 "hero.png\n"
                                 "size: 64, 32\n"
                                 "format: RGBA8888\n"
                                 "filter: Linear,Linear\n"
                                 "repeat: none\n"
                                 "torso\n"
                                 "  rotate: false\n"
                                 "  xy: 0, 0\n"
                                 "  size: 8, 4\n"
                                 "  orig: 8, 4\n"
                                 "  offset: 0, 0\n"
                                 "  index: -1\n"
                                 "hand\n"
                                 "  rotate: true\n"
                                 "  xy: 8, 0\n"
                                 "  size: 16, 8\n"
                                 "  orig: 16, 8\n"
                                 "  offset: 0, 0\n"
                                 "  index: -1\n"
                                 "plate\n"
                                 "  rotate: false\n"
                                 "  xy: 32, 0\n"
                                 "  size: 8, 8\n"
                                 "  orig: 8, 8\n"
                                 "  offset: 0, 0\n"
                                 "  index: -1\n";

inline const char* const JSON = R"({
  "skeleton": { "width": 40, "height": 30 },
  "bones": [
    { "name": "root" },
    { "name": "upper", "parent": "root", "length": 20, "x": 10, "rotation": 90 },
    { "name": "lower", "parent": "upper", "x": 20 }
  ],
  "slots": [
    { "name": "body", "bone": "upper", "color": "ffffffff", "attachment": "torso" },
    { "name": "arm", "bone": "lower" }
  ],
  "skins": {
    "default": {
      "body": { "torso": { "width": 8, "height": 4 } },
      "arm": {
        "hand": { "type": "mesh", "uvs": [ 0, 0, 1, 0, 1, 1 ], "triangles": [ 0, 1, 2 ],
                  "vertices": [ 1, 2, 0, 0, 1,  2, 1, 5, 0, 0.5, 2, 0, 4, 0.5,  1, 0, 3, 4, 1 ],
                  "hull": 3 },
        "hitbox": { "type": "boundingbox", "vertexCount": 4, "vertices": [ -2, -2, 2, -2, 2, 2, -2, 2 ] }
      }
    },
    "armour": {
      "body": { "torso": { "path": "plate", "width": 8, "height": 8 } }
    }
  },
  "animations": {
    "walk": {
      "bones": {
        "upper": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] },
        "root": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 10, "y": 0 } ] }
      },
      "slots": {
        "body": { "color": [ { "time": 0, "color": "ffffffff" }, { "time": 1, "color": "ffffff00" } ] }
      }
    },
    "jump": {
      "bones": { "upper": { "rotate": [ { "time": 0, "angle": 30 } ] } },
      "slots": { "arm": { "attachment": [ { "time": 0, "name": "hand" } ] } }
    }
  }
})";

} // namespace skeletonfixture
