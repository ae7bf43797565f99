// The input of a whole game, kept in the repository as a short script of
// steps ("tests/game/data/*.keys") and written out as the engine's playback
// file (one record frame per step) before the game plays it.
//
// Script lines, one command each; '#' starts a comment:
//   idle N        N steps with no key or button down
//   press KEY     a step with KEY going down, then a step with it going up
//   hold BUTTON N the mouse button (left, right) held for N steps, then a
//                 step with it going up
//   aim X Y       the pointer at (X, Y) of the window from the next step on
//   type TEXT     each character of TEXT (the rest of the line) typed: a
//                 step with its key down and the character added to the
//                 typed text, then a step with the key up
//   mark NAME     names the step that follows, for the test's checks
// KEY is a key code or one of enter, escape, backspace, left, up, right,
// down. The typed text stays in every frame after it (as the keyboard keeps
// it) until a step the game clears it in; the game's own clearing is what
// a recording would show, so the writer clears it at every press of Enter
// or Escape.
#pragma once

#include "Files/Code/Code_Random.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "tests/game/HighscoresTestSupport.h"
#include "tests/game/ScoreTestSupport.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

class InputScript
{
public:
    /// Reads the script at `path`; throws on a line it does not know.
    static InputScript Load(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            throw std::runtime_error("no input script at " + path);
        InputScript script;
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            number++;
            if (size_t hash = line.find('#'); hash != std::string::npos && line.rfind("type ", 0) != 0)
                line.erase(hash);
            std::istringstream words(line);
            std::string command;
            if (!(words >> command))
                continue;
            if (command == "idle") {
                int steps = 0;
                words >> steps;
                script.Idle(steps);
            } else if (command == "press") {
                std::string key;
                words >> key;
                script.Press(KeyCode(key, number));
            } else if (command == "hold") {
                std::string button;
                int steps = 0;
                words >> button >> steps;
                if (button != "left" && button != "right")
                    throw std::runtime_error("line " + std::to_string(number) + ": no button " + button);
                script.Hold(button == "left" ? 0 : 1, steps);
            } else if (command == "aim") {
                words >> script.m_pointerX >> script.m_pointerY;
            } else if (command == "mark") {
                std::string name;
                words >> name;
                script.m_marks[name] = script.Frames();
            } else if (command == "type") {
                script.Type(line.substr(line.find("type ") + 5));
            } else {
                throw std::runtime_error("line " + std::to_string(number) + ": no command " + command);
            }
        }
        return script;
    }

    size_t Frames() const { return m_bytes.size() / RECORD_FRAME_SIZE; }
    /// The marks: each name with the step (0-based) it stands before.
    const std::map<std::string, size_t>& Marks() const { return m_marks; }

    void Write(const std::string& path) const { WriteBytes(path, m_bytes); }

private:
    void Idle(int steps)
    {
        for (int i = 0; i < steps; i++)
            Emit(*Blank());
    }

    void Press(int32_t key)
    {
        auto down = Blank();
        down->keyPressed[key] = down->keyHeld[key] = 1;
        down->lastKey = down->currentKey = key;
        Emit(*down);
        auto up = Blank();
        up->keyReleased[key] = 1;
        up->lastKey = key;
        Emit(*up);
        if (key == 13 || key == 27)
            m_typed.clear();
    }

    void Hold(int button, int steps)
    {
        for (int i = 0; i < steps; i++) {
            auto frame = Blank();
            frame->buttonHeld[0][button] = 1;
            frame->buttonPressed[0][button] = i == 0 ? 1 : 0;
            frame->button[0] = frame->lastButton[0] = button + 1;
            Emit(*frame);
        }
        auto up = Blank();
        up->buttonReleased[0][button] = 1;
        up->lastButton[0] = button + 1;
        Emit(*up);
    }

    void Type(const std::string& text)
    {
        for (char ch : text) {
            int32_t key = std::isalpha(static_cast<unsigned char>(ch))
                              ? std::toupper(static_cast<unsigned char>(ch))
                              : (std::isdigit(static_cast<unsigned char>(ch)) || ch == ' ' ? ch : 222);
            m_typed.push_back(static_cast<uint16_t>(static_cast<unsigned char>(ch)));
            auto down = Blank();
            down->keyPressed[key] = down->keyHeld[key] = 1;
            down->lastKey = down->currentKey = key;
            down->lastChar = static_cast<uint16_t>(static_cast<unsigned char>(ch));
            Emit(*down);
            auto up = Blank();
            up->keyReleased[key] = 1;
            up->lastKey = key;
            up->lastChar = down->lastChar;
            Emit(*up);
        }
    }

    static int32_t KeyCode(const std::string& name, int line)
    {
        static const std::map<std::string, int32_t> names = {
            {"backspace", 8}, {"enter", 13}, {"escape", 27}, {"left", 37}, {"up", 38}, {"right", 39}, {"down", 40}};
        if (auto found = names.find(name); found != names.end())
            return found->second;
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
            return std::stoi(name);
        throw std::runtime_error("line " + std::to_string(line) + ": no key " + name);
    }

    /// A frame with nothing down, the typed text so far and the last
    /// character kept.
    std::unique_ptr<InputState> Blank() const
    {
        auto state = std::make_unique<InputState>();
        for (size_t i = 0; i < m_typed.size() && i < KEYBOARD_STRING_MAX; i++)
            state->typedText[i] = m_typed[i];
        state->lastChar = m_typed.empty() ? 0 : m_typed.back();
        state->mouseX[0] = state->screenCursorX = m_pointerX;
        state->mouseY[0] = state->screenCursorY = m_pointerY;
        return state;
    }

    void Emit(const InputState& state)
    {
        size_t at = m_bytes.size();
        m_bytes.resize(at + RECORD_FRAME_SIZE);
        IO_EncodeRecordFrame(state, m_bytes.data() + at);
    }

    std::vector<uint8_t> m_bytes;
    std::vector<uint16_t> m_typed;
    int32_t m_pointerX = 0, m_pointerY = 0;
    std::map<std::string, size_t> m_marks;
};

/// What a game showed at one mark of its script.
struct ScriptPoint
{
    double room = -1;
    std::vector<double> stack;
    std::vector<Place> stored;
    std::vector<Place> lists;
    std::string title; // the table's title and texts, on the table
    std::vector<std::string> lines;
    int32_t scoreScreen = -1; // the score screen's id, in its room
    bool entry = false, buttons = false;
};

/// A game played from the script: the rooms in the order entered, what
/// each mark showed, the result and the program's exit code.
struct ScriptGame
{
    std::vector<double> rooms;
    std::map<std::string, ScriptPoint> points;
    double time = 0, kills = 0, final = 0;
    int code = -1;
};

/// The seed of the generator from the first step of the splash screen on.
constexpr int32_t SCRIPT_SEED = 20;

/// Plays "end_to_end.keys" through `play` (a GameRun's Play or its windowed
/// form) as the playback file `recordPath`, ending the game at the last
/// mark. `atMark(name)` runs at each mark's step, after the look.
inline ScriptGame
PlayInputScript(const std::function<int(std::function<void()>, const std::vector<std::string>&)>& play,
                const std::string& recordPath, const std::function<void(const std::string&)>& atMark = {})
{
    InputScript script = InputScript::Load(std::string(GAME_REFERENCE_IMAGES) + "/end_to_end.keys");
    script.Write(recordPath);
    std::map<size_t, std::string> marks;
    for (const auto& [name, step] : script.Marks())
        marks[step] = name;

    ScriptGame game;
    bool seeded = false;
    size_t step = 0;
    game.code = play(
        [&] {
            if (!seeded && CurrentRoomIndex == game::asset::rm_splash) {
                seeded = true;
                Random_SetSeed(SCRIPT_SEED);
            }
            if (game.rooms.empty() || game.rooms.back() != CurrentRoomIndex)
                game.rooms.push_back(CurrentRoomIndex);
            if (auto mark = marks.find(step); mark != marks.end()) {
                ScriptPoint& p = game.points[mark->second];
                p.room = CurrentRoomIndex;
                p.stack = MenuStack();
                p.stored = StoredHighscores();
                p.lists = Highscores();
                if (CInstance* table = FirstInstanceOf(game::asset::obj_highscores)) {
                    p.title = TextOf(table, game::SLOT_title);
                    p.lines = ItemTexts(table);
                }
                if (CInstance* screen = FirstInstanceOf(game::asset::obj_score))
                    p.scoreScreen = screen->id;
                p.entry = FirstInstanceOf(game::asset::obj_score_input) != nullptr;
                p.buttons = ScoreButtons::Find().All();
                if (atMark)
                    atMark(mark->second);
            }
            if (step == marks.rbegin()->first) {
                game.time = game::Context::GlobalReal(game::GLOBAL_time);
                game.kills = game::Context::GlobalReal(game::GLOBAL_kills);
                game.final = game::Context::GlobalReal(game::GLOBAL_final);
                MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
            }
            step++;
        },
        {"-playback", recordPath});
    return game;
}

} // namespace test
