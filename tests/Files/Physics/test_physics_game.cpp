// A physics game of script text played headless by the runner: a physics
// room from the game data with a static floor, falling boxes whose
// collision events count their contact points, and two boxes joined in a
// create event. At fixed steps the script writes every box's position and
// angle beside its body's.
#include "Files/Runner/Writer/Writer_Game.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These values are used as indexes into game.objects, as the object of a room instance and as the
// partner of a collision event, so their order must match the list that BuildGame fills.
enum : int32_t
{
    OBJ_CONTROL,
    OBJ_FLOOR,
    OBJ_BOX,
};

// The counters are set here because the collision events add to them, and the file stays open
// until the last step closes it. The joint's two anchors are the middles of the boxes, so its
// length is 140 - 100 = 40 pixels.
constexpr char CONTROL_CREATE[] = R"(
t = 0;
global.hits = 0;
global.points = 0;
global.landed = 0;
global.f = file_text_open_write("physics.txt");
a = instance_create(100, 300, obj_box);
b = instance_create(140, 300, obj_box);
global.joint = physics_joint_distance_create(a, b, 100, 300, 140, 300, 0);
)";

// Inside the with block the current instance is a box, so the counter is read as other.t. A line
// holds step, id, x, y, angle, then the body's x, y and rotation, and the test reads them back in
// that order. The final line starts with "end" to tell it apart from the samples.
constexpr char CONTROL_STEP[] = R"(
t += 1;
if (t == 5 || t == 20 || t == 120) {
    with (obj_box) {
        file_text_write_string(global.f, string(other.t) + " " + string(id) + " " + string(x) + " " + string(y) + " "
            + string(image_angle) + " " + string(phy_position_x) + " " + string(phy_position_y) + " "
            + string(phy_rotation));
        file_text_writeln(global.f);
    }
}
if (t == 120) {
    file_text_write_string(global.f, "end " + string(global.hits) + " " + string(global.points) + " "
        + string(global.joint));
    file_text_close(global.f);
    game_end();
}
)";

// The largest count is kept rather than the last, so one event with a contact point is enough
// whatever later events report.
constexpr char BOX_HITS_BOX[] = R"(
global.hits += 1;
global.points = max(global.points, phy_collision_points);
)";

// A density of 0 makes the body static, which is how the floor stays in place. The points are
// offsets from the instance's position and need not match the sprite, so the wide floor can share
// the small box's sprite.
writer::ObjectRecord PhysicsObject(const char* name, float density, std::vector<writer::ShapePointRecord> points)
{
    writer::ObjectRecord object;
    object.name = name;
    object.sprite = 0;
    object.usesPhysics = true;
    object.shape = 1;
    object.density = density;
    object.friction = 0.5f;
    object.restitution = 0.0f;
    object.linearDamping = 0.0f;
    object.angularDamping = 0.1f;
    object.shapePoints = std::move(points);
    return object;
}

std::vector<uint8_t> BuildGame()
{
    writer::GameBuilder game;
    // The events below carry script source, not compiled code.
    game.compiledCode = false;
    game.header.gameName = "PhysicsGame";
    // New instances take ids after the room's.
    game.header.lastInstanceId = 100010;
    game.texturePageEntries = {writer::TexturePageEntryRecord{.sourceWidth = 16,
                                                              .sourceHeight = 16,
                                                              .targetWidth = 16,
                                                              .targetHeight = 16,
                                                              .boundWidth = 16,
                                                              .boundHeight = 16}};
    // Four bytes for each of the 16 x 16 pixels, all 0xFF.
    game.texturePages = {{.image = writer::RawImage(16, 16, std::vector<uint8_t>(16 * 16 * 4, 0xFF))}};
    writer::SpriteRecord sprite;
    sprite.name = "spr_box";
    sprite.width = sprite.height = 16;
    // The box edges are inclusive, so a sprite 16 wide ends at 15. The origin at 8, 8 makes an
    // instance's position the middle of its box, as the shape points from -8 to 8 expect.
    sprite.bboxRight = sprite.bboxBottom = 15;
    sprite.originX = sprite.originY = 8;
    sprite.frames = {0};
    game.sprites = {sprite};

    writer::ObjectRecord control;
    control.name = "obj_control";
    control.events = {{0, 0, 0, CONTROL_CREATE}, {3, 0, 0, CONTROL_STEP}};
    writer::ObjectRecord floor = PhysicsObject("obj_floor", 0.0f, {{-300, -8}, {300, -8}, {300, 8}, {-300, 8}});
    writer::ObjectRecord box = PhysicsObject("obj_box", 1.0f, {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}});
    // Landing on the floor has its own counter, so global.hits counts only box against box.
    box.events = {{4, OBJ_BOX, 0, BOX_HITS_BOX}, {4, OBJ_FLOOR, 0, "global.landed += 1;"}};
    game.objects = {control, floor, box};

    writer::RoomRecord& room = game.rooms[0];
    room.speed = 60;
    room.physicsWorld = true;
    room.gravityY = 10.0f;
    room.pixelsToMetres = 0.1f;
    // The ids are fixed so that the test can look up the two falling boxes. The first has its
    // bottom at 368 and falls 24 pixels to the floor. The second has its bottom at 338, 14 pixels
    // above the first one's top, and its offset of 6 leaves 10 pixels of overlap.
    room.instances = {
        {.x = 0, .y = 0, .object = OBJ_CONTROL, .id = 100001},
        {.x = 320, .y = 400, .object = OBJ_FLOOR, .id = 100002},
        // The second box falls onto the first, a little to one side.
        {.x = 300, .y = 360, .object = OBJ_BOX, .id = 100003},
        {.x = 306, .y = 330, .object = OBJ_BOX, .id = 100004},
    };
    std::string error;
    std::vector<uint8_t> file = game.Build(&error);
    EXPECT_TRUE(error.empty()) << error;
    return file;
}

std::string FindOutput(const std::filesystem::path& folder)
{
    // The search goes through subfolders, so the test need not know where the runner puts its
    // files. With the error code, a missing folder gives an empty loop instead of an exception,
    // and the empty result fails the caller's assertion.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.path().filename() == "physics.txt")
            return test::ReadFile(entry.path().string());
    return "";
}

struct Sample
{
    // The first three come from the instance, the last three from its body.
    double x, y, angle, bodyX, bodyY, bodyRotation;
};

// The angle between two in degrees, folded into -180 .. 180.
double AngleBetween(double a, double b)
{
    // With a = 350 and b = -10 the difference is 360, which folds to 0, so equal directions
    // written a full turn apart still match.
    return std::remainder(a - b, 360.0);
}

TEST(PhysicsGame, BodiesCarryTheirInstancesThroughTheRunner)
{
    std::vector<uint8_t> file = BuildGame();
    ASSERT_FALSE(file.empty());
    std::string outputs[2];
    // A folder of its own for each run keeps the second from finding the first one's output. The
    // text is read into memory before the folder's object goes out of scope.
    for (std::string& output : outputs) {
        test::TempDir dir;
        test::WriteBytes(dir.File("game.win"), file);
        int status = test::RunProgram(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")},
                                      {"XDG_DATA_HOME=" + dir.File("data")}, dir.File("stderr.txt"));
        ASSERT_EQ(status, 0) << test::ReadFile(dir.File("stderr.txt"));
        output = FindOutput(dir.File("data"));
        ASSERT_FALSE(output.empty()) << test::ReadFile(dir.File("stderr.txt"));
    }
    EXPECT_EQ(outputs[0], outputs[1]) << "two runs play the same steps";

    // step -> instance id -> what the script saw.
    std::map<int, std::map<int, Sample>> samples;
    int hits = 0, points = 0, joint = 0;
    std::istringstream lines(outputs[0]);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        // The search is tied to position 0, so this tests for a prefix. If the line never comes,
        // the three totals stay 0 and the checks at the end fail.
        if (line.rfind("end ", 0) == 0) {
            std::string word;
            fields >> word >> hits >> points >> joint;
            continue;
        }
        int step = 0, id = 0;
        Sample s{};
        fields >> step >> id >> s.x >> s.y >> s.angle >> s.bodyX >> s.bodyY >> s.bodyRotation;
        ASSERT_FALSE(fields.fail()) << line;
        samples[step][id] = s;
    }
    // The counts are asserted first because the map lookups below would silently add a zeroed
    // sample for a missing step or box.
    ASSERT_EQ(samples.size(), 3u) << outputs[0];
    for (const auto& [step, boxes] : samples) {
        ASSERT_EQ(boxes.size(), 4u) << "step " << step;
        for (const auto& [id, s] : boxes) {
            // Both numbers were written with two decimals, so each can be off by 0.005 and the
            // pair by 0.01.
            EXPECT_NEAR(s.x, s.bodyX, 0.011) << "step " << step << " box " << id;
            EXPECT_NEAR(s.y, s.bodyY, 0.011) << "step " << step << " box " << id;
            // The instance's angle and the body's rotation turn in opposite directions, hence the
            // minus sign.
            EXPECT_NEAR(AngleBetween(s.angle, -s.bodyRotation), 0.0, 0.011) << "step " << step << " box " << id;
        }
    }
    // The boxes fall, then rest on the floor (its top at 392).
    const Sample& early = samples[5][100003];
    const Sample& later = samples[20][100003];
    EXPECT_GT(later.y, early.y);
    for (const auto& [id, s] : samples[120])
        EXPECT_LT(s.y, 392.0) << "box " << id << " stays above the floor";
    // The floor's top at 392 less half a box, 8, gives 384.
    EXPECT_NEAR(samples[120][100003].y, 384.0, 1.0) << "the lower box lies on the floor";
    // The lower box's top is at 376, so a box lying flat on it has its middle near 368. One that
    // slid off to the floor would be near 384 and fail.
    EXPECT_LT(samples[120][100004].y, 377.0) << "the upper box lies on the lower";

    // The joint made in the create event keeps its two boxes 40 pixels apart.
    EXPECT_GT(joint, 0);
    std::vector<Sample> joined;
    // The joined boxes got their ids while the game ran, so they are found by leaving out the two
    // placed in the room.
    for (const auto& [id, s] : samples[120])
        if (id != 100003 && id != 100004)
            joined.push_back(s);
    ASSERT_EQ(joined.size(), 2u);
    // The straight distance is measured because the pair may have tilted or shifted while falling.
    EXPECT_NEAR(std::hypot(joined[0].x - joined[1].x, joined[0].y - joined[1].y), 40.0, 1.0);

    EXPECT_GT(hits, 0) << "the boxes' collision events ran";
    EXPECT_GE(points, 1) << "with their contact points";
}

} // namespace
