// The two programs as a user meets them, started as processes and judged
// by their exit codes, what they print and the files they leave: the
// signals that end a game, a start without a display, the help, the record
// and playback files, the log files, a recorded game played again, a
// hand-edited settings file, a sound library that never answers, game data
// the runner cannot play, and the programs a game starts.
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "Files/Runner/Writer/Writer_Game.h"

#include "Platform/VirtualKeys.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

// After GoogleTest and the engine: Xlib's macros (None, Bool, Status).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Limits that only a failing run reaches: a start on a busy machine takes
// tens of seconds.
constexpr double START_SECONDS = 240;
constexpr double END_SECONDS = 120;

using test::Lines;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// How a process ended.
struct Ended
{
    bool exited = false; // by exit, with `code`
    int code = -1;
    int signal = 0;        // the signal that ended it, 0 when it exited
    bool timedOut = false; // it was still running at the limit (and was killed)
    long residentKb = 0;   // the largest resident size it reached
    std::string out, err;  // what it wrote on standard output and error
};

// A program started with its arguments, the environment of the tests with
// `environment` ("NAME=value") put over it, and its standard output and
// error in files of its own.
class Process
{
public:
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, const fs::path& folder)
        : m_out((folder / "stdout.txt").string()), m_err((folder / "stderr.txt").string())
    {
        fs::create_directories(folder);
        std::vector<std::string> all = {program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = test::EnvironmentWith(environment);
        std::vector<char*> argv, envp;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // The program ends with the test program, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int out = open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (getppid() != parent || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(127);
            // The test's own handlers and blocked signals are not the
            // program's.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int number : {SIGINT, SIGTERM, SIGHUP})
                signal(number, SIG_DFL);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Process()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return m_pid; }
    void Signal(int number) const { kill(m_pid, number); }
    std::string Errors() const { return test::ReadFile(m_err); }
    std::string Output() const { return test::ReadFile(m_out); }

    /// True while it runs (an ended process is reaped here).
    bool Running()
    {
        if (m_reaped || m_pid <= 0)
            return false;
        int status = 0;
        rusage usage{};
        if (wait4(m_pid, &status, WNOHANG, &usage) == m_pid)
            Reaped(status, usage);
        return !m_reaped;
    }

    /// Waits until `ready` holds; false when the process ended first or the
    /// time ran out.
    bool WaitUntil(const std::function<bool()>& ready, double seconds = START_SECONDS)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < limit) {
            if (ready())
                return true;
            if (!Running())
                return ready();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    /// Waits at most `seconds` for the end; a process still running then is
    /// killed.
    Ended Wait(double seconds = END_SECONDS)
    {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (Running() && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Running()) {
            m_ended.timedOut = true;
            kill(m_pid, SIGKILL);
            int status = 0;
            rusage usage{};
            wait4(m_pid, &status, 0, &usage);
            Reaped(status, usage);
        }
        m_ended.out = Output();
        m_ended.err = Errors();
        return m_ended;
    }

private:
    void Reaped(int status, const rusage& usage)
    {
        m_reaped = true;
        m_ended.exited = WIFEXITED(status);
        m_ended.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        m_ended.residentKb = usage.ru_maxrss;
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    Ended m_ended;
    std::string m_out, m_err;
};

// The folders of one user of the programs: the save folders land under
// data/, the graphics driver's caches under cache/, and no window opens
// unless a display is named. (Of two entries of
// one name the program sees the first.)
struct User
{
    explicit User(const fs::path& home, const std::string& display = "") : home(home), display(display)
    {
        fs::create_directories(home);
    }
    std::vector<std::string> Environment() const
    {
        return {"HOME=" + home.string(),
                "XDG_DATA_HOME=" + (home / "data").string(),
                "XDG_CONFIG_HOME=" + (home / "config").string(),
                "XDG_CACHE_HOME=" + (home / "cache").string(),
                "DISPLAY=" + display,
                "SDL_VIDEODRIVER="};
    }
    fs::path SaveFolder(const std::string& game = "Brimbolt") const { return home / "data" / game; }
    std::string Saved(const std::string& file, const std::string& game = "Brimbolt") const
    {
        return test::ReadFile((SaveFolder(game) / file).string());
    }

    fs::path home;
    std::string display;
};

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// A game of script text for the runner: one room with one instance of its
// object, which runs `create` when it is made, `step` every step, and
// `roomEnd` and `gameEnd` when the game ends.
std::vector<uint8_t> TextGame(const std::string& create, const std::string& step = "", const std::string& roomEnd = "",
                              const std::string& gameEnd = "")
{
    writer::GameBuilder game;
    game.compiledCode = false;
    writer::ObjectRecord main;
    main.name = "obj_main";
    auto add = [&main](int32_t type, int32_t number, const std::string& code) {
        if (!code.empty())
            main.events.push_back({type, number, 0, code});
    };
    add(0, 0, create);
    add(3, 0, step);
    add(7, 5, roomEnd);
    add(7, 3, gameEnd);
    game.objects = {main};
    game.rooms[0].instances = {writer::RoomInstanceEntry{}};
    return game.Build();
}

// A line of script that sets key `key` of section "game" in "state.ini".
std::string Mark(const std::string& key, const std::string& value = "1")
{
    return "ini_open(\"state.ini\"); ini_write_string(\"game\", \"" + key + "\", string(" + value + ")); ini_close();";
}

// An input file for "-playback", written frame by frame.
class InputFile
{
public:
    void Idle(int steps)
    {
        for (int i = 0; i < steps; i++)
            Emit(InputState{});
    }
    // A step with the key going down, then a step with it going up.
    void Press(int32_t key)
    {
        auto down = std::make_unique<InputState>();
        down->keyHeld[key] = down->keyPressed[key] = 1;
        down->lastKey = down->currentKey = key;
        Emit(*down);
        auto up = std::make_unique<InputState>();
        up->keyReleased[key] = 1;
        up->lastKey = key;
        Emit(*up);
    }
    size_t Steps() const { return m_bytes.size() / RECORD_FRAME_SIZE; }
    void Write(const std::string& path) const { test::WriteBytes(path, m_bytes); }

private:
    void Emit(const InputState& state)
    {
        size_t at = m_bytes.size();
        m_bytes.resize(at + RECORD_FRAME_SIZE);
        IO_EncodeRecordFrame(state, m_bytes.data() + at);
    }

    std::vector<uint8_t> m_bytes;
};

// Where a process reads a file it has open: its position from /proc (-1
// when it does not have the file open).
long long ReadPosition(pid_t pid, const fs::path& file)
{
    std::error_code error;
    const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError) != file)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        std::string word;
        long long position = -1;
        while (info >> word)
            if (word == "pos:" && info >> position)
                return position;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Signals, and a quiet start
// ---------------------------------------------------------------------------

// The ways a game runs and is asked to end. Every start is quiet: nothing
// on standard output, the debug console's lines in the debug log, and on
// standard error at most the one line that says the sound is off (a window
// on a machine without a sound card).
struct SignalCase
{
    const char* name;
    bool game;   // Brimbolt, else the runner with a game of script text
    bool window; // on a private X server, else -headless
    int signal;
};

const SignalCase SIGNAL_CASES[] = {
    {"the runner headless, SIGTERM", false, false, SIGTERM},
    {"the runner headless, SIGHUP", false, false, SIGHUP},
    {"Brimbolt headless, SIGINT", true, false, SIGINT},
    {"Brimbolt in a window, SIGTERM", true, true, SIGTERM},
};

TEST(Programs, StartQuietlyAndEndOnASignalAsTheCloseButtonDoes)
{
    std::unique_ptr<test::VirtualDisplay> display;
    test::TempDir dir;
    const std::string textGame = dir.File("game.win");
    // The game adds a high score (saved at shutdown) and marks its start,
    // the room's end and the game's end in a file of the save folder.
    test::WriteBytes(textGame, TextGame("highscore_add(\"signal\", 77); " + Mark("started"), "", Mark("room_end"),
                                        Mark("game_end")));
    int round = 0;
    for (const SignalCase& c : SIGNAL_CASES) {
        SCOPED_TRACE(c.name);
        if (c.window && !display) {
            if (!test::OnPath("Xvfb"))
                GTEST_SKIP() << "Xvfb is not installed";
            display = std::make_unique<test::VirtualDisplay>("1280x1024x24");
            ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start";
        }
        User user(dir.Path() / ("user" + std::to_string(round++)), c.window ? display->Name() : "");
        std::vector<std::string> arguments;
        if (!c.window)
            arguments.push_back("-headless");
        if (!c.game)
            arguments.insert(arguments.end(), {"-game", textGame});
        Process program(c.game ? GAME_PROGRAM : RUNNER_PROGRAM, arguments, user.Environment(), user.home / "run");

        // Running: the settings written by the game's start-up (Brimbolt)
        // or the start marked (the runner's game), and the log's main loop.
        const fs::path log = user.SaveFolder() / "debug.log";
        ASSERT_TRUE(program.WaitUntil([&] {
            bool started = c.game ? Contains(user.Saved("settings.ini"), "[highscores]")
                                  : Contains(user.Saved("state.ini"), "started=");
            return started && Contains(test::ReadFile(log.string()), "Entering main loop.");
        })) << program.Errors();
        const std::string startLog = test::ReadFile(log.string());
        EXPECT_TRUE(Contains(startLog, "Quor Games Runner v99999.99998(99997)[r99996]")) << "the banner";
        for (const char* step : {"\nCreate Window\n", "\nInit Graphics\n", "\nIO Init\n", "\nDo The Work\n"})
            EXPECT_TRUE(Contains(startLog, step)) << "the start-up step " << step;

        program.Signal(c.signal);
        Ended ended = program.Wait();
        EXPECT_FALSE(ended.timedOut) << "the signal ended nothing";
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, 0);
        EXPECT_EQ(ended.out, "") << "nothing on standard output";
        for (const std::string& line : Lines(ended.err))
            EXPECT_EQ(line.rfind("AUDIO: ", 0), 0u) << "only the line that says sound is off: " << line;
        EXPECT_LE(Lines(ended.err).size(), 1u) << ended.err;
        if (c.game) {
            // The settings are whole, and nothing was left half written.
            const std::string settings = user.Saved("settings.ini");
            EXPECT_TRUE(Contains(settings, "[audio]\r\nambient=\"1.000000\"")) << settings;
            EXPECT_TRUE(Contains(settings, "score_9=\"0.000000\"\r\nname_9=\"\"\r\n")) << settings;
            for (const auto& entry : fs::directory_iterator(user.SaveFolder()))
                EXPECT_TRUE(entry.path().filename() == "settings.ini" || entry.path().filename() == "debug.log")
                    << entry.path();
        } else {
            // The room's end and the game's end ran; the high score was saved.
            const std::string state = user.Saved("state.ini");
            EXPECT_TRUE(Contains(state, "room_end=\"1\"")) << state;
            EXPECT_TRUE(Contains(state, "game_end=\"1\"")) << state;
            EXPECT_TRUE(Contains(user.Saved("hiscore.dat"), "signal")) << "the high-score table saved at shutdown";
        }
    }
}

// A game that marks its start, and whose end marks "ending", runs for
// `microseconds`, then marks "ended".
std::vector<uint8_t> SlowEndingGame(int64_t microseconds)
{
    return TextGame(Mark("started"), "", "",
                    Mark("ending") + " var t; t = get_timer(); while (get_timer() - t < " +
                        std::to_string(microseconds) + ") {} " + Mark("ended"));
}

// A second SIGINT while the game ends ends the process at once: here the
// game's end takes a minute.
TEST(Programs, ASecondInterruptEndsTheProcessAtOnce)
{
    test::TempDir dir;
    User user(dir.Path());
    test::WriteBytes(dir.File("game.win"), SlowEndingGame(60000000));
    Process program(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")}, user.Environment(), dir.Path());
    ASSERT_TRUE(program.WaitUntil([&] { return Contains(user.Saved("state.ini"), "started="); }));
    program.Signal(SIGINT);
    const auto first = Clock::now();
    ASSERT_TRUE(program.WaitUntil([&] { return Contains(user.Saved("state.ini"), "ending="); }, END_SECONDS));
    // A repeat within a quarter of a second is taken for the same request.
    std::this_thread::sleep_until(first + std::chrono::milliseconds(500));
    const auto second = Clock::now();
    program.Signal(SIGINT);
    Ended ended = program.Wait();
    EXPECT_FALSE(ended.timedOut);
    EXPECT_EQ(ended.signal, SIGINT) << "ended by the signal itself";
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - second).count(), 30);
    EXPECT_FALSE(Contains(user.Saved("state.ini"), "ended=")) << "the game's end did not run on";
}

// A settings file the game cannot save is said on standard error, once,
// and the game plays on and ends as it should. Here the save folder cannot
// be made (a file stands where it would be), the settings file cannot
// replace what stands in its place (a folder), or its path is longer than
// the engine's paths may be.
TEST(Programs, SayWhenTheSettingsCannotBeSaved)
{
    test::TempDir dir;
    const char* rounds[] = {"no save folder", "a folder in the settings' place", "a path too long"};
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(rounds[round]);
        fs::path home = dir.Path() / ("user" + std::to_string(round));
        if (round == 2)
            for (int depth = 0; depth < 12; depth++)
                home /= std::string(200, 'x');
        User user(home);
        if (round == 0) {
            fs::create_directories(user.home / "data");
            test::WriteFile(user.SaveFolder().string(), "not a folder");
        } else if (round == 1) {
            fs::create_directories(user.SaveFolder() / "settings.ini");
        }
        Process program(GAME_PROGRAM, {"-headless"}, user.Environment(), user.home / "run");
        ASSERT_TRUE(program.WaitUntil([&] { return Contains(program.Errors(), "settings.ini"); })) << program.Errors();
        program.Signal(SIGTERM);
        Ended ended = program.Wait();
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, 0);
        const std::vector<std::string> lines = Lines(ended.err);
        ASSERT_EQ(lines.size(), 1u) << "said once: " << ended.err;
        EXPECT_EQ(lines[0].rfind("Could not save " + (user.SaveFolder() / "settings.ini").string() + ": ", 0), 0u)
            << lines[0];
    }
}

// A file of the save folder that the user made a link to a file elsewhere
// (a folder of settings kept together) stays a link: the save replaces the
// file it names, with what that file held before kept.
TEST(Programs, ASaveThroughALinkKeepsTheLink)
{
    test::TempDir dir;
    User user(dir.Path());
    test::WriteBytes(dir.File("game.win"), TextGame(Mark("started") + " game_end();"));
    const fs::path kept = dir.Path() / "kept" / "state.ini";
    fs::create_directories(kept.parent_path());
    test::WriteFile(kept.string(), "[old]\nvalue=\"1\"\n");
    fs::create_directories(user.SaveFolder());
    fs::create_symlink(kept, user.SaveFolder() / "state.ini");
    Process program(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")}, user.Environment(), dir.Path());
    Ended ended = program.Wait();
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_TRUE(fs::is_symlink(user.SaveFolder() / "state.ini"));
    const std::string saved = test::ReadFile(kept.string());
    EXPECT_TRUE(Contains(saved, "started=")) << saved;
    EXPECT_TRUE(Contains(saved, "value=")) << saved;
}

// One request sent twice at once is one request: timeout(1) signals the
// program and then its whole process group, so the program gets SIGTERM
// twice within microseconds. The second must not cut the game's end short.
TEST(Programs, TheSameSignalTwiceAtOnceEndsTheGameOnce)
{
    test::TempDir dir;
    User user(dir.Path());
    test::WriteBytes(dir.File("game.win"), SlowEndingGame(1000000));
    Process program(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")}, user.Environment(), dir.Path());
    ASSERT_TRUE(program.WaitUntil([&] { return Contains(user.Saved("state.ini"), "started="); }));
    program.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    program.Signal(SIGTERM);
    Ended ended = program.Wait();
    EXPECT_FALSE(ended.timedOut);
    EXPECT_TRUE(ended.exited) << "ended by signal " << ended.signal;
    EXPECT_EQ(ended.code, 0);
    EXPECT_TRUE(Contains(user.Saved("state.ini"), "ended=")) << "the game's end ran to its end";
}

// A game waiting for a key or a button in a window ends on SIGTERM as it
// ends elsewhere: the wait stops, the step runs on, and the room's end and
// the game's end run before a clean exit.
TEST(Programs, AnEndSignalEndsAWaitForInput)
{
    if (!test::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    test::VirtualDisplay display("640x480x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    test::TempDir dir;
    int round = 0;
    for (const char* wait : {"keyboard_wait", "mouse_wait"}) {
        SCOPED_TRACE(wait);
        User user(dir.Path() / ("user" + std::to_string(round++)), display.Name());
        const std::string game = (user.home / "game.win").string();
        test::WriteBytes(game, TextGame("", Mark("waiting") + " " + wait + "(); " + Mark("waited"), Mark("room_end"),
                                        Mark("game_end")));
        Process program(RUNNER_PROGRAM, {"-game", game}, user.Environment(), user.home / "run");
        ASSERT_TRUE(program.WaitUntil([&] { return Contains(user.Saved("state.ini"), "waiting="); }))
            << program.Errors();

        program.Signal(SIGTERM);
        Ended ended = program.Wait(30);
        EXPECT_FALSE(ended.timedOut) << "the wait went on after the signal";
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.code, 0);
        for (const std::string& line : Lines(ended.err))
            EXPECT_EQ(line.rfind("AUDIO: ", 0), 0u) << "only the line that says sound is off: " << line;
        const std::string state = user.Saved("state.ini");
        for (const char* mark : {"waited=\"1\"", "room_end=\"1\"", "game_end=\"1\""})
            EXPECT_TRUE(Contains(state, mark)) << mark << " in " << state;
    }
}

// ---------------------------------------------------------------------------
// No display
// ---------------------------------------------------------------------------

// Without -headless and without a display to show the window on, both
// programs end at once with code 1 and one line that says so.
TEST(Programs, WithoutADisplayTheyEndWithOneLineThatSuggestsHeadless)
{
    test::TempDir dir;
    test::WriteBytes(dir.File("game.win"), TextGame(Mark("started")));
    struct Case
    {
        const char* name;
        std::string display, driver; // DISPLAY, SDL_VIDEODRIVER ("": not set)
        const char* reason;
    };
    const Case cases[] = {
        {"no DISPLAY", "", "", "DISPLAY is not set"},
        {"a display nobody answers on", ":9876", "", "the display :9876 does not answer"},
        {"SDL's offscreen driver", "", "offscreen", "SDL_VIDEODRIVER=offscreen shows no window"},
        {"SDL's dummy driver", "", "dummy", "SDL_VIDEODRIVER=dummy shows no window"},
    };
    int round = 0;
    for (const Case& c : cases) {
        for (bool game : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (game ? ", Brimbolt" : ", the runner"));
            User user(dir.Path() / ("user" + std::to_string(round++)), c.display);
            std::vector<std::string> environment = user.Environment();
            environment.insert(environment.begin(), "SDL_VIDEODRIVER=" + c.driver); // before the user's own
            Process program(game ? GAME_PROGRAM : RUNNER_PROGRAM,
                            game ? std::vector<std::string>{} : std::vector<std::string>{"-game", dir.File("game.win")},
                            environment, user.home);
            Ended ended = program.Wait(START_SECONDS);
            EXPECT_EQ(ended.code, 1);
            ASSERT_EQ(Lines(ended.err).size(), 1u) << ended.err;
            EXPECT_TRUE(Contains(ended.err, c.reason)) << ended.err;
            EXPECT_TRUE(Contains(ended.err, "Run with -headless")) << ended.err;
            EXPECT_FALSE(Exists(user.SaveFolder() / "state.ini")) << "the game did not start";
        }
    }
}

// ---------------------------------------------------------------------------
// Help, and the options that stay the game's
// ---------------------------------------------------------------------------

TEST(Programs, HelpShowsTheOptionsAndTheSaveFolder)
{
    test::TempDir dir;
    User user(dir.Path());
    struct Case
    {
        const char* program;
        std::vector<std::string> arguments;
        std::string folder;
        const char* gameOption; // what -game does
    };
    const char* NOT_READ = "-game FILE          not read: this program carries its own game data\n";
    const char* PLAYED = "-game FILE          play the game data in FILE";
    const Case cases[] = {
        {GAME_PROGRAM, {"--help"}, (user.home / "data" / "Brimbolt").string() + "/", NOT_READ},
        {GAME_PROGRAM, {"-noaudio", "-h"}, (user.home / "data" / "Brimbolt").string() + "/", NOT_READ},
        {RUNNER_PROGRAM, {"-h"}, (user.home / "data").string() + "/<game name>/", PLAYED},
        {RUNNER_PROGRAM, {"-game", "x.win", "--help"}, (user.home / "data").string() + "/<game name>/", PLAYED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        Process program(c.program, c.arguments, user.Environment(), user.home / "run");
        Ended ended = program.Wait(30);
        EXPECT_EQ(ended.code, 0);
        EXPECT_EQ(ended.err, "");
        EXPECT_EQ(ended.out.rfind("Usage: ", 0), 0u) << ended.out;
        for (const char* option : {"-game FILE", "-headless", "-record FILE", "-playback FILE", "-debugoutput FILE"})
            EXPECT_TRUE(Contains(ended.out, option)) << option;
        EXPECT_TRUE(Contains(ended.out, "Save folder: " + c.folder + "\n")) << ended.out;
        EXPECT_TRUE(Contains(ended.out, c.gameOption)) << ended.out;
        EXPECT_FALSE(Exists(user.SaveFolder())) << "nothing was started";
    }

    // A -h that is a file name is the game to play, and other options are
    // the game's to read.
    Process named(RUNNER_PROGRAM, {"-headless", "-game", "-h"}, user.Environment(), user.home / "named");
    Ended ended = named.Wait();
    EXPECT_EQ(ended.code, 1);
    EXPECT_TRUE(Contains(ended.err, "Unable to find game!!")) << ended.err;
    EXPECT_FALSE(Contains(ended.out, "Usage")) << ended.out;

    // Help that cannot be written (a full disk) is a failure, and said.
    Process full("/bin/sh", {"-c", "exec \"$0\" -h > /dev/full", RUNNER_PROGRAM}, user.Environment(),
                 user.home / "full");
    ended = full.Wait(30);
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.err, "Could not write the help: No space left on device\n");

    test::WriteBytes(dir.File("args.win"),
                     TextGame("var s, i; s = \"\"; for (i = 0; i <= parameter_count(); i += 1) s += "
                              "parameter_string(i) + \"|\"; " +
                              Mark("arguments", "s") + " game_end();"));
    Process game(RUNNER_PROGRAM, {"-headless", "-game", dir.File("args.win"), "--level", "3", "-x"}, user.Environment(),
                 user.home / "game");
    ended = game.Wait();
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_TRUE(Contains(user.Saved("state.ini"), "|--level|3|-x|")) << user.Saved("state.ini");
}

// Brimbolt plays the game data it carries, whatever file -game names, and
// says that it did not read the file rather than leave the user to wonder.
TEST(Programs, AGameFileNamedToTheGameThatCarriesItsOwnIsSaidNotRead)
{
    test::TempDir dir;
    User user(dir.Path());
    const std::string named = dir.File("other.win");
    Process program(GAME_PROGRAM, {"-headless", "-game", named}, user.Environment(), user.home / "run");
    ASSERT_TRUE(program.WaitUntil([&] { return Contains(user.Saved("settings.ini"), "[highscores]"); }))
        << program.Errors();
    program.Signal(SIGTERM);
    Ended ended = program.Wait();
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(ended.err,
              "This program carries its own game data; the file named with -game is not read: " + named + "\n");
}

// ---------------------------------------------------------------------------
// Record and playback files
// ---------------------------------------------------------------------------

// A file that cannot be opened or created ends the run with code 1 and one
// line naming it; a playback file cut inside a frame plays what it holds
// and says once that it ended early.
TEST(Programs, RecordAndPlaybackFilesThatFailAreNamed)
{
    test::TempDir dir;
    User user(dir.Path());
    // Ten steps, then the game ends by itself.
    test::WriteBytes(dir.File("game.win"), TextGame(Mark("started") + " global.steps = 0;",
                                                    "global.steps += 1; if (global.steps == 10) { " +
                                                        Mark("steps", "global.steps") + " game_end(); }"));
    fs::create_directory(dir.File("folder"));
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {"a playback file that is not there",
         {"-playback", dir.File("none.rec")},
         "Cannot open the playback file " + dir.File("none.rec")},
        {"a record file in a folder that is not there",
         {"-record", dir.File("no/such/x.rec")},
         "Cannot create the record file " + dir.File("no/such/x.rec")},
        {"a folder to record into",
         {"-record", dir.File("folder")},
         "Cannot create the record file " + dir.File("folder")},
        {"a folder to play back",
         {"-playback", dir.File("folder")},
         "Cannot open the playback file " + dir.File("folder") + ": Is a directory"},
        {"-playback without a file", {"-playback"}, "-playback needs the path of an input file"},
        {"-record without a file", {"-record"}, "-record needs the path of an input file"},
        {"the game file to record into",
         {"-record", dir.File("game.win")},
         "Cannot create the record file " + dir.File("game.win") + ": it is the game file being played"},
        {"a link to the game file to record into",
         {"-record", dir.File("link.win")},
         "Cannot create the record file " + dir.File("link.win") + ": it is the game file being played"},
    };
    fs::create_symlink(dir.File("game.win"), dir.File("link.win"));
    const uintmax_t gameSize = fs::file_size(dir.File("game.win"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user.SaveFolder());
        std::vector<std::string> arguments = {"-headless", "-game", dir.File("game.win")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Process program(RUNNER_PROGRAM, arguments, user.Environment(), user.home / "run");
        Ended ended = program.Wait();
        EXPECT_EQ(ended.code, 1);
        ASSERT_EQ(Lines(ended.err).size(), 1u) << ended.err;
        EXPECT_TRUE(Contains(ended.err, c.says)) << ended.err;
        EXPECT_FALSE(Contains(user.Saved("state.ini"), "started=")) << "the game did not start";
        ASSERT_EQ(fs::file_size(dir.File("game.win")), gameSize) << "the game file is whole";
    }

    // Two and a half frames: both whole ones play, the half one as far as
    // it goes, and the game runs on to its end.
    InputFile input;
    input.Idle(3);
    input.Write(dir.File("short.rec"));
    fs::resize_file(dir.File("short.rec"), RECORD_FRAME_SIZE * 5 / 2);
    fs::remove_all(user.SaveFolder());
    Process program(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win"), "-playback", dir.File("short.rec")},
                    user.Environment(), user.home / "short");
    Ended ended = program.Wait();
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_TRUE(Contains(user.Saved("state.ini"), "steps=\"10\""));
    ASSERT_EQ(Lines(ended.err).size(), 1u) << ended.err;
    EXPECT_TRUE(Contains(ended.err, "The playback file " + dir.File("short.rec") + " ended early")) << ended.err;
    EXPECT_TRUE(Contains(ended.err, "frame 3 is cut short (1517 of 3034 bytes)")) << ended.err;

    // A record file that takes no bytes (a full disk): said once, and the
    // game plays on to its end.
    fs::remove_all(user.SaveFolder());
    Process full(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win"), "-record", "/dev/full"},
                 user.Environment(), user.home / "full");
    ended = full.Wait();
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_TRUE(Contains(user.Saved("state.ini"), "steps=\"10\""));
    ASSERT_EQ(Lines(ended.err).size(), 1u) << ended.err;
    EXPECT_TRUE(
        Contains(ended.err, "The record file /dev/full cannot be written after frame 0: No space left on device"))
        << ended.err;
}

// A log file named with -debugoutput or -output that cannot be written (a
// folder that is not there, a folder, a full disk) is named once on
// standard error with the reason, and the game plays on to its end.
TEST(Programs, LogFilesThatCannotBeWrittenAreNamedOnce)
{
    test::TempDir dir;
    User user(dir.Path());
    // Every step writes a line into both logs; the tenth ends the game.
    test::WriteBytes(
        dir.File("game.win"),
        TextGame("global.steps = 0;", "global.steps += 1; show_debug_message(\"step\"); if (global.steps == 10) { " +
                                          Mark("steps", "global.steps") + " game_end(); }"));
    fs::create_directory(dir.File("folder"));
    struct Case
    {
        const char* option;
        std::string file, reason;
    };
    const Case cases[] = {
        {"-debugoutput", dir.File("no/such/debug.txt"), "No such file or directory"},
        {"-debugoutput", dir.File("folder"), "Is a directory"},
        {"-debugoutput", "/dev/full", "No space left on device"},
        {"-output", "/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.file);
        fs::remove_all(user.SaveFolder());
        Process program(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win"), c.option, c.file},
                        user.Environment(), user.home / "run");
        Ended ended = program.Wait();
        EXPECT_EQ(ended.code, 0) << ended.err;
        EXPECT_TRUE(Contains(user.Saved("state.ini"), "steps=\"10\"")) << "the game played to its end";
        ASSERT_EQ(Lines(ended.err).size(), 1u) << "said once: " << ended.err;
        EXPECT_EQ(Lines(ended.err)[0], "Could not write " + c.file + ": " + c.reason) << ended.err;
    }
}

// ---------------------------------------------------------------------------
// A sound library that never answers
// ---------------------------------------------------------------------------

// The user's environment with the stand-in JACK client library (whose open
// never returns) found first on the library path.
std::vector<std::string> StalledJackEnvironment(const User& user)
{
    std::vector<std::string> entries = {"LD_LIBRARY_PATH=" STALLED_JACK_DIR};
    for (const std::string& entry : user.Environment())
        entries.push_back(entry);
    return entries;
}

// A sound back end that never answers (a JACK client library waiting on a
// lock that a crashed process left behind) costs a game its sound, not its
// start: the open is given up after its time, the log says why, the game
// plays and ends as it should, and an end signal sent while the open is
// waited for ends it too. The back end is a stand-in client library found
// first on the library path, whose open never returns; the sound library
// probes it for a headless run's silent output as for a window's device.
TEST(Programs, ASoundBackEndThatNeverAnswersCostsTheSoundNotTheGame)
{
    test::TempDir dir;
    test::WriteBytes(dir.File("game.win"), TextGame(Mark("started"), "", "", Mark("game_end")));
    const std::vector<std::string> arguments = {"-headless", "-game", dir.File("game.win")};
    User waiting(dir.Path() / "waiting"), playing(dir.Path() / "playing");
    Process ended(RUNNER_PROGRAM, arguments, StalledJackEnvironment(waiting), waiting.home / "run");
    Process played(RUNNER_PROGRAM, arguments, StalledJackEnvironment(playing), playing.home / "run");

    // Asked to end while its sound is waited for.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ended.Signal(SIGTERM);

    ASSERT_TRUE(played.WaitUntil([&] { return Contains(playing.Saved("state.ini"), "started="); }))
        << "the game never started: " << played.Errors();
    EXPECT_TRUE(Contains(test::ReadFile((playing.SaveFolder() / "debug.log").string()),
                         "AUDIO: no sound device (the sound library did not answer within 10 s); the game plays "
                         "silent\n"));
    played.Signal(SIGTERM);
    for (Process* process : {&played, &ended}) {
        Ended end = process->Wait();
        EXPECT_FALSE(end.timedOut) << "the end signal ended nothing";
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, 0) << end.err;
        EXPECT_EQ(end.err, "") << "a run that asked for no device says nothing of it";
    }
    EXPECT_TRUE(Contains(playing.Saved("state.ini"), "game_end=\"1\""));
}

// Without the audio engine no device is opened, so asking for the
// recording devices is the run's first call into the sound library: one
// that never answers costs the list (none), not the game.
TEST(Programs, ASoundBackEndThatNeverAnswersCostsTheRecordersNotTheGame)
{
    test::TempDir dir;
    test::WriteBytes(dir.File("game.win"),
                     TextGame(Mark("recorders", "audio_get_recorder_count()") + " game_end();", "", "", ""));
    User user(dir.Path());
    Process program(RUNNER_PROGRAM, {"-headless", "-noaudio", "-game", dir.File("game.win")},
                    StalledJackEnvironment(user), user.home / "run");
    Ended ended = program.Wait(60);
    EXPECT_FALSE(ended.timedOut) << "the game waited for the library for good";
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_TRUE(Contains(user.Saved("state.ini"), "recorders=\"0\"")) << user.Saved("state.ini");
}

// ---------------------------------------------------------------------------
// Game data the runner cannot play
// ---------------------------------------------------------------------------

TEST(Programs, TheRunnerRefusesGameDataMadeForItsOwnProgram)
{
    test::TempDir dir;
    User user(dir.Path());
    Process program(RUNNER_PROGRAM, {"-headless", "-game", BRIMBOLT_GAME_DATA}, user.Environment(), dir.Path());
    Ended ended = program.Wait();
    EXPECT_EQ(ended.code, 1);
    ASSERT_EQ(Lines(ended.err).size(), 1u) << ended.err;
    EXPECT_TRUE(Contains(ended.err, "it plays only in the program it was built into")) << ended.err;
    EXPECT_FALSE(Contains(ended.err, "COMPILATION ERROR")) << ended.err;
}

// ---------------------------------------------------------------------------
// The programs a game starts
// ---------------------------------------------------------------------------

// A web address opened by the game starts xdg-open and lets it run; once
// it has ended, the game reaps it while it plays on.
TEST(Programs, AProgramTheGameStartedIsReapedWhenItEnds)
{
    test::TempDir dir;
    User user(dir.Path());
    fs::create_directory(dir.File("bin"));
    const std::string opener = dir.File("bin/xdg-open");
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > \"" << dir.File("opened.txt") << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    test::WriteBytes(dir.File("game.win"), TextGame("url_open(\"http://example.invalid/page\"); " + Mark("started")));
    std::vector<std::string> environment = user.Environment();
    const char* path = std::getenv("PATH");
    environment.push_back("PATH=" + dir.File("bin") + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    Process program(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")}, environment, dir.Path());
    ASSERT_TRUE(program.WaitUntil([&] { return Contains(test::ReadFile(dir.File("opened.txt")), "example.invalid"); }));

    // Its children, as /proc lists them.
    auto children = [&program] {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
            // pid (name) state ppid ...
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::string state;
            pid_t parent = 0;
            if (fields >> state >> parent && parent == program.Pid())
                found.push_back(line);
        }
        return found;
    };
    EXPECT_TRUE(program.WaitUntil([&] { return children().empty(); }, 30))
        << "left behind: " << testing::PrintToString(children());
    EXPECT_TRUE(program.Running()) << "the game plays on";
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait().code, 0);
}

// ---------------------------------------------------------------------------
// A hand-edited settings file
// ---------------------------------------------------------------------------

// A high-score name of a megabyte, shown on the high-score table: the table
// shows the name cut to what the name entry takes, and the game holds
// memory in proportion to that.
TEST(Programs, AHugeHighScoreNameIsShownInBoundedMemory)
{
    constexpr long RESIDENT_LIMIT_KB = 1024 * 1024;
    test::TempDir dir;
    User user(dir.Path());
    fs::create_directories(user.SaveFolder());
    std::ofstream(user.SaveFolder() / "settings.ini", std::ios::binary)
        << "[highscores]\r\nscore_0=\"5\"\r\nname_0=\"" << std::string(1 << 20, 'W') << "\"\r\n";

    // The splash screen, the level, the pause screen, then its fourth item,
    // the high scores, shown for three seconds.
    InputFile input;
    input.Idle(30);
    input.Press(VK_RETURN);
    input.Idle(60);
    input.Press(VK_ESCAPE);
    input.Idle(30);
    for (int i = 0; i < 4; i++) {
        input.Press(VK_DOWN);
        input.Idle(6);
    }
    input.Press(VK_RETURN);
    input.Idle(90);
    const fs::path file = dir.Path() / "table.rec";
    input.Write(file.string());

    Process program(GAME_PROGRAM, {"-headless", "-playback", file.string()}, user.Environment(), dir.Path());
    const auto size = static_cast<long long>(fs::file_size(file));
    EXPECT_TRUE(program.WaitUntil([&] { return ReadPosition(program.Pid(), file) == size; }))
        << "the input was played to its end";
    program.Signal(SIGTERM);
    Ended ended = program.Wait();
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_LT(ended.residentKb, RESIDENT_LIMIT_KB);
}

// A test program that ends without its destructors, as Xlib ends one on an
// X error, takes the programs it started with it: an X server left behind
// would keep the test runner waiting on the output it holds until the
// runner's time limit.
TEST(Programs, ThoseATestStartedEndWithTheTest)
{
    if (!test::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    test::TempDir dir;
    // The orphans come to this process, which can then wait for them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t tester = fork();
    if (tester == 0) {
        close(fds[0]);
        auto* display = new test::VirtualDisplay("320x200x24");
        auto* sleeper = new Process("/bin/sleep", {"600"}, {}, dir.Path());
        // Until the program runs: before, it is still the test's own code.
        const std::string comm = "/proc/" + std::to_string(sleeper->Pid()) + "/comm";
        sleeper->WaitUntil([&] { return test::ReadFile(comm) == "sleep\n"; }, 20);
        const pid_t started[2] = {display->Pid(), sleeper->Pid()};
        _exit(write(fds[1], started, sizeof started) == sizeof started ? 1 : 2);
    }
    close(fds[1]);
    pid_t started[2] = {-1, -1};
    const bool told = read(fds[0], started, sizeof started) == sizeof started;
    close(fds[0]);
    int status = 0;
    waitpid(tester, &status, 0);
    ASSERT_TRUE(told && started[0] > 0 && started[1] > 0) << "the tester started Xvfb and a program";
    for (const pid_t pid : started) {
        const auto limit = Clock::now() + std::chrono::seconds(20);
        bool ended = false;
        while (!ended && Clock::now() < limit) {
            ended = waitpid(pid, nullptr, WNOHANG) == pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(ended) << "process " << pid << " outlived the test that started it";
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// ---------------------------------------------------------------------------
// A recorded game played again
// ---------------------------------------------------------------------------

// A user at the X server's devices: keys and the pointer through its test
// extension, into the window named `title`, each action timed by the steps
// the game has recorded (the record file grows by a frame a step).
class ScriptedUser
{
public:
    ScriptedUser(const std::string& display, const fs::path& record, Process& game) : m_record(record), m_game(game)
    {
        m_x = XOpenDisplay(display.c_str());
        // A window listed by the server can be gone when it is asked for
        // its name (the game's graphics set-up opens and closes windows of
        // its own): the error such a request earns must not end the test,
        // as Xlib's own handler would.
        m_previousHandler = XSetErrorHandler(IgnoreErrors);
    }
    ~ScriptedUser()
    {
        if (m_x != nullptr)
            XCloseDisplay(m_x);
        XSetErrorHandler(m_previousHandler);
    }
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    /// Finds the game's window and gives it the keyboard.
    bool FindWindow(const char* title)
    {
        if (m_x == nullptr)
            return false;
        return m_game.WaitUntil([&] {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count) == 0)
                return false;
            for (unsigned i = 0; i < count && m_window == 0; i++) {
                char* name = nullptr;
                XWindowAttributes attributes{};
                if (XFetchName(m_x, children[i], &name) != 0 && name != nullptr) {
                    if (std::strcmp(name, title) == 0 && XGetWindowAttributes(m_x, children[i], &attributes) != 0 &&
                        attributes.map_state == IsViewable)
                        m_window = children[i];
                    XFree(name);
                }
            }
            if (children != nullptr)
                XFree(children);
            if (m_window == 0)
                return false;
            Window child = 0;
            XTranslateCoordinates(m_x, m_window, DefaultRootWindow(m_x), 0, 0, &m_left, &m_top, &child);
            Point(640, 384);
            XSetInputFocus(m_x, m_window, RevertToPointerRoot, CurrentTime);
            XSync(m_x, False);
            return true;
        });
    }

    /// Steps recorded so far.
    size_t Steps() const
    {
        std::error_code error;
        const auto size = fs::file_size(m_record, error);
        return error ? 0 : static_cast<size_t>(size / RECORD_FRAME_SIZE);
    }
    /// Waits until `steps` more steps are recorded.
    bool Idle(size_t steps)
    {
        const size_t until = Steps() + steps;
        return m_game.WaitUntil([&] { return Steps() >= until; });
    }
    void Point(int x, int y)
    {
        XTestFakeMotionEvent(m_x, -1, m_left + x, m_top + y, CurrentTime);
        XSync(m_x, False);
    }
    /// The key down for two steps, then up.
    bool Press(KeySym key)
    {
        const unsigned code = XKeysymToKeycode(m_x, key);
        XTestFakeKeyEvent(m_x, code, True, CurrentTime);
        XSync(m_x, False);
        bool ok = Idle(2);
        XTestFakeKeyEvent(m_x, code, False, CurrentTime);
        XSync(m_x, False);
        return ok && Idle(2);
    }
    /// The left button held for `steps` steps.
    bool Fire(size_t steps)
    {
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XSync(m_x, False);
        bool ok = Idle(steps);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XSync(m_x, False);
        return ok && Idle(2);
    }

private:
    static int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

    Display* m_x = nullptr;
    int (*m_previousHandler)(Display*, XErrorEvent*) = nullptr;
    Window m_window = 0;
    int m_left = 0, m_top = 0;
    fs::path m_record;
    Process& m_game;
};

// A game played in a window by a scripted user and recorded: the splash
// screen, a level of firing to the right and to the left, the pause
// screen's End Level, the name entry and Quit Game. Played back three times
// at once, twice headless and once in a window, it is the same game: the
// same score stored, the same settings file, byte for byte.
TEST(Programs, ARecordedGamePlaysTheSameGameThreeTimes)
{
    if (!test::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    test::VirtualDisplay display("1280x1024x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    test::TempDir dir;
    const fs::path record = dir.Path() / "game.rec";

    User player(dir.Path() / "player", display.Name());
    Process recording(GAME_PROGRAM, {"-record", record.string()}, player.Environment(), player.home);
    {
        ScriptedUser user(display.Name(), record, recording);
        ASSERT_TRUE(user.FindWindow("Brimbolt")) << recording.Errors();
        // The splash screen: Enter plays.
        ASSERT_TRUE(user.Idle(45));
        ASSERT_TRUE(user.Press(XK_Return));
        ASSERT_TRUE(user.Idle(60));
        // The level: the shotgun fired to the right, then to the left.
        for (int round = 0; round < 2; round++) {
            user.Point(1200, 384);
            ASSERT_TRUE(user.Fire(100));
            user.Point(80, 384);
            ASSERT_TRUE(user.Fire(100));
        }
        // The pause screen's third item, End Level; the score screen, the
        // name entry (Enter keeps "<Empty>"), then Up and Enter: Quit Game.
        user.Point(20, 20);
        ASSERT_TRUE(user.Press(XK_Escape));
        ASSERT_TRUE(user.Idle(30));
        for (int i = 0; i < 3; i++) {
            ASSERT_TRUE(user.Press(XK_Down));
            ASSERT_TRUE(user.Idle(6));
        }
        ASSERT_TRUE(user.Press(XK_Return));
        ASSERT_TRUE(user.Idle(180));
        ASSERT_TRUE(user.Press(XK_Return));
        ASSERT_TRUE(user.Idle(20));
        ASSERT_TRUE(user.Press(XK_Up));
        ASSERT_TRUE(user.Idle(6));
        user.Press(XK_Return);
    }
    Ended recorded = recording.Wait();
    ASSERT_EQ(recorded.code, 0) << "Quit Game ended the recorded game: " << recorded.err;
    const std::string settings = player.Saved("settings.ini");
    ASSERT_TRUE(Contains(settings, "name_0=\"<Empty>\"")) << settings;
    const size_t steps = static_cast<size_t>(fs::file_size(record) / RECORD_FRAME_SIZE);
    EXPECT_GE(steps, 600u);
    EXPECT_EQ(fs::file_size(record) % RECORD_FRAME_SIZE, 0u);

    std::vector<std::unique_ptr<User>> users;
    std::vector<std::unique_ptr<Process>> playbacks;
    for (int i = 0; i < 3; i++) {
        const bool window = i == 2;
        users.push_back(
            std::make_unique<User>(dir.Path() / ("playback" + std::to_string(i)), window ? display.Name() : ""));
        std::vector<std::string> arguments = {"-playback", record.string()};
        if (!window)
            arguments.push_back("-headless");
        playbacks.push_back(
            std::make_unique<Process>(GAME_PROGRAM, arguments, users.back()->Environment(), users.back()->home));
    }
    auto scoreOf = [](const std::string& text) {
        size_t at = text.find("score_0=");
        return at == std::string::npos ? std::string("(none)") : text.substr(at, text.find('\r', at) - at);
    };
    EXPECT_NE(scoreOf(settings), "score_0=\"0.000000\"") << "the shotgun killed demons: a score of time x kills";
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i == 2 ? "in a window" : "headless");
        Ended ended = playbacks[i]->Wait(START_SECONDS + steps / 10.0);
        EXPECT_EQ(ended.code, 0) << "the played game quit where the recorded one did: " << ended.err;
        const std::string played = users[i]->Saved("settings.ini");
        EXPECT_EQ(scoreOf(played), scoreOf(settings));
        EXPECT_TRUE(played == settings) << "settings.ini differs from the recorded game's";
    }
}

} // namespace

// With BRIMBOLT_STARTUP_LOG naming a file, each start-up step is written
// there as it is reached, with the wall clock, the first frame last.
TEST(Programs, TheStartUpLogNamesEachStepInOrderWithItsTime)
{
    test::TempDir dir;
    test::WriteBytes(dir.File("game.win"), TextGame("", "", "", ""));
    User user(dir.Path() / "user");
    std::vector<std::string> environment = user.Environment();
    const std::string logPath = dir.File("startup.log");
    environment.push_back("BRIMBOLT_STARTUP_LOG=" + logPath);
    Process program(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")}, environment, user.home / "run");
    ASSERT_TRUE(program.WaitUntil([&] { return Contains(test::ReadFile(logPath), "present "); })) << program.Errors();
    program.Signal(SIGTERM);
    program.Wait();

    std::vector<std::string> steps;
    long long last = 0;
    for (const std::string& line : Lines(test::ReadFile(logPath))) {
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        steps.push_back(line.substr(0, space));
        const long long when = std::stoll(line.substr(space + 1));
        EXPECT_GE(when, last) << line;
        last = when;
    }
    const std::vector<std::string> expected = {"main", "init",    "header", "window", "graphics",
                                               "load", "prepare", "room",   "present"};
    EXPECT_EQ(steps, expected);
}
