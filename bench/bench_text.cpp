// The text bench: the peer's `text` scene played as a game.
//
//   bench_text MODE [WARM] [FRAMES] [window]
//
// One instance draws, in its draw event, 200 strings of 20 characters a
// frame through draw_text's routine (GR_Text_Draw) in 8 columns and 25 rows
// of a 1280x768 room, in DejaVu Sans 12 (a FreeType font added from the
// system's font folder, as the peer draws in its default font of the same
// family). MODE `static` draws the same strings every frame, `dynamic`
// formats them anew every frame, `empty` draws nothing (the room's colour
// cleared and presented). Each frame is the runner's: the device frame
// begun, the game step (the room drawn into the application surface, that
// surface drawn into the back buffer) and the frame ended and presented.
// Headless unless "window" is given (a real window, as under Xvfb).
//
// Prints one RESULT line of key=value pairs in the peer's form (see
// bench_frame.cpp).

#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"
#include "bench/BenchSupport.h"
#include "bench/bench_device.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::MillisecondsSince;

constexpr int32_t WIDTH = 1280, HEIGHT = 768;
constexpr int32_t COUNT = 200, LENGTH = 20;
constexpr const char* FONT_FOLDER = "/usr/share/fonts/truetype/dejavu/";

enum class Mode
{
    Static,
    Dynamic,
    Empty,
};

Mode g_mode = Mode::Static;
int32_t g_frame = 0;
int32_t g_draws = 0;
std::vector<std::string> g_strings(COUNT);

// Exactly 20 characters, as the peer makes them.
std::string Make(int32_t i, int32_t frame)
{
    char text[32];
    std::snprintf(text, sizeof text, "o%03d x=%05d y=%05d", i % 1000, (i * 37 + frame * 7) % 100000,
                  (i * 11 + frame * 3) % 100000);
    return text;
}

// The draw event: 8 columns x 25 rows of draw_text.
ScriptValue* Draw(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    ++g_draws;
    if (g_mode == Mode::Empty)
        return result;
    if (g_mode == Mode::Dynamic)
        for (int32_t i = 1; i <= COUNT; ++i)
            g_strings[static_cast<size_t>(i - 1)] = Make(i, g_frame);
    for (int32_t i = 1; i <= COUNT; ++i) {
        const int32_t column = (i - 1) % 8, row = (i - 1) / 8;
        GR_Text_Draw(static_cast<float>(8 + column * 158), static_cast<float>(6 + row * 30),
                     g_strings[static_cast<size_t>(i - 1)].c_str(), -1, -1);
    }
    return result;
}

CompiledScriptEntry g_routines[] = {{"kvl_Object_obj_text_Draw_0", Draw}};

std::vector<uint8_t> g_file;

// The object and the room, loaded and entered.
bool LoadGame()
{
    writer::Container container;
    std::vector<writer::ObjectRecord> objects(1);
    objects[0].name = "obj_text";
    objects[0].events.push_back({8, 0, 0, ""});
    std::vector<writer::RoomRecord> rooms(1);
    rooms[0].name = "room_text";
    rooms[0].width = WIDTH;
    rooms[0].height = HEIGHT;
    rooms[0].speed = 60;
    rooms[0].colour = 0x1F1A1A; // the peer's clear colour (0.1, 0.1, 0.12)
    writer::WriteObjects(container, objects);
    writer::WriteRooms(container, rooms);
    g_file = container.Finish();

    CompiledCodeMode = true;
    Descriptor.compiledRoutines = g_routines;
    Descriptor.compiledEntryCount = 1;
    return bench::EnterWrittenGame(g_file);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "static";
    const int32_t warm = argc > 2 ? std::atoi(argv[2]) : 30;
    const int32_t frames = argc > 3 ? std::atoi(argv[3]) : 300;
    const bool window = argc > 4 && std::string(argv[4]) == "window";
    g_mode = mode == "dynamic" ? Mode::Dynamic : mode == "empty" ? Mode::Empty : Mode::Static;
    if ((mode != "static" && mode != "dynamic" && mode != "empty") || warm < 0 || frames < 2) {
        std::fprintf(stderr, "usage: bench_text static|dynamic|empty [WARM] [FRAMES] [window]\n");
        return 2;
    }

    if (!bench::StartFrameDevice("bench_text", WIDTH, HEIGHT, window))
        return 1;
    if (!LoadGame()) {
        std::fprintf(stderr, "bench_text: the bench game did not load\n");
        return 1;
    }
    // The font file is found in the game's folder: the system's font folder.
    RunSettings.GameFilePath = std::string(FONT_FOLDER) + "data.win";
    Font_Init();
    const int32_t font = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
    if (Font_Get(font) == nullptr || Font_Get(font)->GetGlyphCount() == 0) {
        std::fprintf(stderr, "bench_text: no DejaVu Sans in %s (Debian package fonts-dejavu-core)\n", FONT_FOLDER);
        return 1;
    }
    GR_Text_SetFont(font);
    GR_Draw_SetColour(0xFFFFFF);
    for (int32_t i = 1; i <= COUNT; ++i)
        g_strings[static_cast<size_t>(i - 1)] = Make(i, 0);
    Command_Create(0, 0.0f, 0.0f);
    UpdateActiveLists();

    std::vector<double> starts, steps, presents;
    for (int32_t frame = 1; frame <= warm + frames + 1; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        if (frame > warm)
            starts.push_back(std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
        g_frame = frame;
        Start_Frame();
        DoAStep();
        const double stepped = MillisecondsSince(start);
        End_Frame(true);
        ProcessMessages();
        if (frame > warm && frame <= warm + frames) {
            steps.push_back(stepped);
            presents.push_back(MillisecondsSince(start) - stepped);
        }
    }
    if (g_draws < warm + frames + 1) {
        std::fprintf(stderr, "bench_text: %d of %d draw events ran\n", g_draws, warm + frames + 1);
        return 1;
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < starts.size(); ++i)
        intervals.push_back(starts[i] - starts[i - 1]);
    const bench::FrameSummary f = bench::SummariseFrames(intervals), st = bench::SummariseFrames(steps),
                              pr = bench::SummariseFrames(presents);
    const double wall = (starts.back() - starts.front()) / 1000.0;
    std::printf("RESULT bench=text mode=%s n=%d frames=%zu ms_med=%.3f ms_min=%.3f ms_max=%.3f ms_p10=%.3f "
                "ms_p90=%.3f ms_mean=%.3f fps_med=%.1f fps_wall=%.1f step_med=%.3f present_med=%.3f\n",
                mode.c_str(), g_mode == Mode::Empty ? 0 : COUNT, intervals.size(), f.med, f.min, f.max, f.p10, f.p90,
                f.mean, 1000.0 / f.med, static_cast<double>(intervals.size()) / wall, st.med, pr.med);
    std::fflush(stdout);
    return 0;
}
