// Action built-ins over the game globals (score, lives, health and their
// captions), messages and questions, the web, the action particle slots,
// CD audio, drawing and scripts.
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Util.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_GameInternal.h"
#include "Files/Function/Function_Highscore.h"
#include "Files/Function/Function_InputMessage.h"
#include "Files/Function/Function_Math.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/IO_Dialog.h"
#include "Files/IO/IO_Highscore.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Sound/Sound_Cd.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Host/System/System_Launcher.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

using namespace game_args;

// Backs actions with short built-ins that read their arguments, add self's position or the current
// value when EventDispatch.ActionRelative is set, and pass the result to the engine call that does
// the work. Score, lives, health and captions live in CaptionSettings, where the set actions write
// them and the question and draw actions read them. The particle actions share this one state: a
// system id plus tables of type and emitter ids, where a negative id means nothing is held. The
// system and the types are made on first use, but an emitter must be created before it can burst
// or stream.
ParticleActionsState ParticleActions;

// Puts the particle actions back to their default state. The system is destroyed before the state
// is overwritten, because the assignment drops the only id kept here and the system could no
// longer be reached through it.
void ParticleActions_Reset()
{
    if (ParticleActions.ActionParticleSystem >= 0)
        ParticleSystem_Destroy(ParticleActions.ActionParticleSystem);
    ParticleActions = ParticleActionsState{};
}

namespace {

// Sub-numbers of EVENT_OTHER, passed to PerformEventAll when lives or health drop to zero or
// below.
constexpr int32_t OTHER_EVENT_NO_MORE_LIVES = 6;
constexpr int32_t OTHER_EVENT_NO_MORE_HEALTH = 9;
constexpr size_t SCORE_TEXT_LIMIT = 1024; // bytes with the terminator

// Without a self there is no position to add to, so the value is taken as absolute even under the
// relative flag. With self at x 100 and the flag set, 20 becomes 120.
float RelX(const CInstance* self, float x)
{
    return EventDispatch.ActionRelative && self != nullptr ? self->x + x : x;
}

float RelY(const CInstance* self, float y)
{
    return EventDispatch.ActionRelative && self != nullptr ? self->y + y : y;
}

// Works in double for score, lives and health alike; the two whole-number counters are rounded
// only after the sum is made.
double Relative(double current, double value)
{
    return EventDispatch.ActionRelative ? current + value : value;
}

// The question actions' comparison of a number with a value.
bool CompareNumber(double current, int argc, const ScriptValue* args)
{
    double value = LooseReal(argc, args, 0);
    // Reduces the comparison to -1, 0 or 1, the form Action_Compare expects. A score of 50 against
    // a value of 100 gives -1, so operation 1 (less) holds and operation 2 (greater) does not. A
    // value that is neither less nor greater counts as equal.
    int32_t order = current < value ? -1 : (current > value ? 1 : 0);
    return Action_Compare(order, Int(argc, args, 1));
}

// "%s%d" of the caption (none: empty) and the number, drawn at (x, y).
void DrawCounter(CInstance* self, int argc, const ScriptValue* args, int32_t number)
{
    // Expects the position in arguments 0 and 1 and the caption in argument 2, the layout shared
    // by the score and lives drawing actions.
    const char* caption = LooseText(argc, args, 2);
    char text[SCORE_TEXT_LIMIT];
    // Text that does not fit is cut to the buffer. The number stands last, so an overlong caption
    // pushes the number out first.
    std::snprintf(text, sizeof text, "%s%d", caption != nullptr ? caption : "", number);
    GR_Text_Draw(RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)), text, -1, -1);
}

// The action system, made when missing.
int32_t ActionSystem()
{
    // A stored id is not enough on its own: the system it names may have been destroyed by
    // something other than these actions, so its existence is checked on each call and a new one
    // made if it is gone.
    if (ParticleActions.ActionParticleSystem < 0 || !ParticleSystem_Exists(ParticleActions.ActionParticleSystem))
        ParticleActions.ActionParticleSystem = ParticleSystem_Create();
    return ParticleActions.ActionParticleSystem;
}

// Guards each use of a slot number as an index into the type or emitter table. It reports the bad
// number itself, so a caller that gets false just returns without a second report.
bool SlotInRange(int32_t slot, const char* message)
{
    if (slot >= 0 && slot < ACTION_PARTICLE_SLOTS)
        return true;
    ReportError(message, false);
    return false;
}

// The id of type slot `slot` (made on first use), or -1 after a report for
// a number outside the table.
int32_t ActionType(int32_t slot)
{
    if (!SlotInRange(slot, "Particle type numbers run from 0 to 15."))
        return -1;
    // Called for its effect, not its result: defining a type also makes sure the action system
    // exists.
    ActionSystem();
    // A slot keeps its type between actions, so the colour, life, speed and gravity actions with
    // the same number all refine one type. Only an empty slot gets a new one.
    if (ParticleActions.ActionParticleTypes[slot] < 0)
        ParticleActions.ActionParticleTypes[slot] = ParticleType_Create();
    return ParticleActions.ActionParticleTypes[slot];
}

// The id held by a type slot, -1 for an empty slot or one outside the table.
int32_t TypeInSlot(int32_t slot)
{
    // Unlike ActionType this neither creates nor reports. The burst, stream and secondary actions
    // use it to look up a type, and an undefined one simply goes on as -1.
    return slot >= 0 && slot < ACTION_PARTICLE_SLOTS ? ParticleActions.ActionParticleTypes[slot] : -1;
}

bool EmitterInRange(int32_t slot)
{
    return SlotInRange(slot, "Particle emitter numbers run from 0 to 15.");
}

// The emitter of a burst or stream: its slot must hold one.
bool EmitterReady(int32_t slot)
{
    if (!EmitterInRange(slot))
        return false;
    // Makes the system if it is missing, so callers that get true can read ActionParticleSystem
    // directly.
    ActionSystem();
    // Emitters are not made on demand as types are, because a region and shape are needed and only
    // F_ActionPartemitCreate receives them.
    if (ParticleActions.ActionParticleEmitters[slot] < 0) {
        ReportError("The particle emitter must first be created.", false);
        return false;
    }
    return true;
}

// Web addresses the webpage action hands to the desktop.
bool IsWebAddress(const char* address)
{
    // Only the start of the text is tested, ignoring case, so a plain host name or a local path
    // without one of these schemes is refused. Text shorter than a prefix fails to match at its
    // terminator.
    return strncasecmp(address, "http://", 7) == 0 || strncasecmp(address, "https://", 8) == 0 ||
           strncasecmp(address, "mailto:", 7) == 0;
}

// The caption owns its buffer: the old one is freed and the new text duplicated. Since the free
// comes first, text must not point into the old caption. Null text leaves the caption null.
void ReplaceCaption(char** caption, const char* text)
{
    FreeMemory(*caption);
    *caption = text != nullptr ? DuplicateString(text) : nullptr;
}

} // namespace

// Maps the action's back colour choice to a colour value. Entries 0 and 1 are equal because choice
// 0 means no back at all, which F_ActionDrawHealth handles with its own flag. A choice outside 0
// to 16 gives 0x000000.
uint32_t Action_HealthBackColour(int32_t index)
{
    static constexpr uint32_t COLOURS[17] = {0x000000, 0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080,
                                             0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF,
                                             0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
    return index >= 0 && index < 17 ? COLOURS[index] : 0x000000;
}

// Fills the three colours handed to the health bar. Choices 0 and 1 give a blend of three
// different colours, while the others give one colour three times, so the bar keeps the same
// colour at every level.
void Action_HealthBarColours(int32_t index, uint32_t colours[3])
{
    // The same list as the back colours, moved up one place because two choices here are blends:
    // 0x808080 is choice 3 here and choice 2 there. The first two entries are never read and only
    // keep the index lined up.
    static constexpr uint32_t SINGLE[18] = {0,        0,        0,        0x808080, 0xC0C0C0, 0xFFFFFF,
                                            0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                            0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
    if (index == 0) {
        colours[0] = 0x0000FF;
        colours[1] = 0x00FFFF;
        colours[2] = 0x00FF00;
    } else if (index == 1) {
        colours[0] = 0x000000;
        colours[1] = 0x808080;
        colours[2] = 0xFFFFFF;
    } else {
        // Choice 2 is left out of the range on purpose of the fallback: it yields 0x000000, the
        // same value its table entry holds, as does a number outside the table.
        uint32_t colour = index >= 3 && index < 18 ? SINGLE[index] : 0x000000;
        colours[0] = colours[1] = colours[2] = colour;
    }
}

// ---------------------------------------------------------------------------
// Score, lives and health.

ACTION_BUILTIN(F_ActionIfScore)
{
    SetFlag(result, CompareNumber(CaptionSettings.score, argc, args));
}

ACTION_BUILTIN(F_ActionIfLife)
{
    SetFlag(result, CompareNumber(CaptionSettings.lives, argc, args));
}

ACTION_BUILTIN(F_ActionIfHealth)
{
    SetFlag(result, CompareNumber(CaptionSettings.health, argc, args));
}

ACTION_BUILTIN(F_ActionSetScore)
{
    // The sum is made before rounding, so a fraction in the argument counts: a score of 10 with a
    // relative 2.6 goes through 12.6 and ends as 13.
    CaptionSettings.score = RoundToInt32(Relative(CaptionSettings.score, LooseReal(argc, args, 0)));
}

ACTION_BUILTIN(F_ActionSetLife)
{
    int32_t old = CaptionSettings.lives;
    CaptionSettings.lives = RoundToInt32(Relative(CaptionSettings.lives, LooseReal(argc, args, 0)));
    // Fires only on the crossing from above zero to zero or below. Going from 1 to 0 runs the
    // event, and going on from 0 to -1 does not run it again. The new count is stored first, so
    // the event's code sees it and may raise it.
    if (old > 0 && CaptionSettings.lives <= 0)
        PerformEventAll(EVENT_OTHER, OTHER_EVENT_NO_MORE_LIVES);
}

ACTION_BUILTIN(F_ActionSetHealth)
{
    double old = CaptionSettings.health;
    // Health keeps its fraction and is not limited to a range here. As with lives, the old value
    // is taken first so that the event runs only when the value crosses zero.
    CaptionSettings.health = Relative(CaptionSettings.health, LooseReal(argc, args, 0));
    if (old > 0.0 && CaptionSettings.health <= 0.0)
        PerformEventAll(EVENT_OTHER, OTHER_EVENT_NO_MORE_HEALTH);
}

ACTION_BUILTIN(F_ActionSetCaption)
{
    // Arguments come in pairs, a choice and its caption, for score, lives and health in turn. Only
    // a choice of exactly 1 turns an item on; the caption is replaced either way.
    CaptionSettings.showScore = Int(argc, args, 0) == 1;
    ReplaceCaption(&CaptionSettings.captionScore, LooseText(argc, args, 1));
    CaptionSettings.showLives = Int(argc, args, 2) == 1;
    ReplaceCaption(&CaptionSettings.captionLives, LooseText(argc, args, 3));
    CaptionSettings.showHealth = Int(argc, args, 4) == 1;
    ReplaceCaption(&CaptionSettings.captionHealth, LooseText(argc, args, 5));
    CaptionSettings.captionSet = true;
}

ACTION_BUILTIN(F_ActionDrawScore)
{
    DrawCounter(self, argc, args, CaptionSettings.score);
}

ACTION_BUILTIN(F_ActionDrawLife)
{
    DrawCounter(self, argc, args, CaptionSettings.lives);
}

ACTION_BUILTIN(F_ActionDrawLifeImages)
{
    CSprite* sprite = Sprite_Get(Int(argc, args, 2));
    // A missing sprite draws nothing and is not reported, unlike in F_ActionDrawSprite.
    if (sprite == nullptr)
        return;
    float x = RelX(self, Float(argc, args, 0)), y = RelY(self, Float(argc, args, 1));
    // Images stand side by side, one unscaled sprite width apart: three lives with a sprite 16
    // wide at x 10 are drawn at 10, 26 and 42. Zero or negative lives draw nothing.
    for (int32_t i = 0; i < CaptionSettings.lives; i++)
        sprite->SpriteDraw(0, x + static_cast<float>(i * sprite->width), y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
}

ACTION_BUILTIN(F_ActionDrawHealth)
{
    uint32_t bar[3];
    Action_HealthBarColours(Int(argc, args, 5), bar);
    // Argument 4 serves twice, as the back colour choice and as the switch for the back: choice 0
    // turns it off, choice 1 and up turn it on in that colour.
    const bool showBack = LooseReal(argc, args, 4) >= 0.5;
    GR_Draw_Healthbar(RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)),
                      RelX(self, Float(argc, args, 2)), RelY(self, Float(argc, args, 3)),
                      static_cast<float>(CaptionSettings.health), Action_HealthBackColour(Int(argc, args, 4)), bar[0],
                      bar[1], bar[2], 0, showBack, true);
}

ACTION_BUILTIN(F_ActionHighscoreShow)
{
    if (CurrentRoom == nullptr)
        return;
    // The table gets a box of 200 by 200 around the middle of the room. In a room of 640 by 480
    // the centre is (320, 240) and the box runs from (220, 140) to (420, 340).
    const int32_t cx = CurrentRoom->width / 2, cy = CurrentRoom->height / 2;
    ScriptValue box[4] = {MakeReal(cx - 100), MakeReal(cy - 100), MakeReal(cx + 100), MakeReal(cy + 100)};
    F_DrawHighscore(result, self, other, 4, box);
}

ACTION_BUILTIN(F_ActionHighscoreClear)
{
    Highscore_Clear();
}

// ---------------------------------------------------------------------------
// Messages, questions and the web.

ACTION_BUILTIN(F_ActionMessage)
{
    *result = MakeReal(1.0);
    // The result is already 1 here, so a call without arguments, or with a null string below,
    // still answers 1 but opens no dialog.
    if (argc < 1)
        return;
    std::string text;
    const ScriptValue& value = args[0];
    if (value.Kind() == VALUE_REAL) {
        char number[63];
        // Numbers are shown in exponent form, so 5 appears as 5.000000e+00. The buffer is far
        // larger than the longest text this format gives.
        std::snprintf(number, sizeof number, "%e", value.real);
        text = number;
    } else if (value.Kind() == VALUE_STRING) {
        if (value.str == nullptr)
            return;
        // The marks are turned into breaks on a copy: the caller's text
        // may be shared with other values.
        char* copy = DuplicateString(value.str);
        ConvertHashNewlines(copy);
        text = copy;
        FreeMemory(copy);
    } else {
        // Other kinds go through ValueToString, whose buffer belongs to the caller and is freed
        // once the text is copied.
        char* form = ValueToString(value);
        text = form != nullptr ? form : "";
        FreeMemory(form);
    }
    ShowMessageBox(text.c_str());
    // Runs after the dialog has closed, so that the key or click that dismissed it is not taken as
    // input by the game.
    IO_Clear();
}

ACTION_BUILTIN(F_ActionShowInfo)
{
    IO_Clear();
}

ACTION_BUILTIN(F_ActionShowVideo)
{
    (void)ArgAsString(args, 0);
    bool full = Int(argc, args, 1) > 0;
    // The two settings are kept opposite: any positive argument means full screen, and zero or
    // less means the main window.
    SplashSettings.fullscreen = full;
    SplashSettings.main = !full;
    IO_Clear();
}

ACTION_BUILTIN(F_ActionIfQuestion)
{
    const char* question = ArgAsString(args, 0);
    char* copy = DuplicateString(question != nullptr ? question : "");
    // The marks are converted in place, hence the copy, which must stay alive until the dialog has
    // returned.
    ConvertHashNewlines(copy);
    bool yes = ShowQuestionDialog("", copy);
    FreeMemory(copy);
    SetFlag(result, yes);
    IO_Clear();
}

ACTION_BUILTIN(F_ActionWebpage)
{
    const char* address = ArgAsString(args, 0);
    // The tests run in order and stop at the first failure, so the address reaches the desktop
    // only when it is present and has an accepted scheme. Each kind of failure gives the same
    // report.
    if (address == nullptr || !IsWebAddress(address) || !System_OpenAddress(address))
        ReportError("Failed to open the webpage.", false);
}

// ---------------------------------------------------------------------------
// Particles.

ACTION_BUILTIN(F_ActionPartsystCreate)
{
    // Also serves as a restart: an existing system is reused, cleared and given the new depth
    // instead of being replaced.
    int32_t system = ActionSystem();
    ParticleSystem_Clear(system);
    ParticleSystem_Depth(system, Float(argc, args, 0));
    // Empties both tables, so type numbers used before this call start again as new types, and
    // emitters must be created again before a burst or stream.
    for (int32_t i = 0; i < ACTION_PARTICLE_SLOTS; i++) {
        ParticleActions.ActionParticleTypes[i] = -1;
        ParticleActions.ActionParticleEmitters[i] = -1;
    }
}

ACTION_BUILTIN(F_ActionPartsystDestroy)
{
    if (ParticleActions.ActionParticleSystem >= 0)
        ParticleSystem_Destroy(ParticleActions.ActionParticleSystem);
    // Marks the system as gone, so the next action that needs one makes it anew through
    // ActionSystem.
    ParticleActions.ActionParticleSystem = -1;
}

ACTION_BUILTIN(F_ActionPartsystClear)
{
    // Removes the particles only. The type and emitter slots stay as they are, which is the
    // difference from F_ActionPartsystCreate.
    if (ParticleActions.ActionParticleSystem >= 0)
        ParticleSystem_ClearParticles(ParticleActions.ActionParticleSystem);
}

ACTION_BUILTIN(F_ActionParttypeCreateOld)
{
    int32_t type = ActionType(Int(argc, args, 0));
    if (type < 0)
        return;
    // This form sets two colours along with shape and size, and passes 0 as the third size value
    // where F_ActionParttypeCreate passes its argument 5.
    ParticleType_Shape(type, Int(argc, args, 1));
    ParticleType_Size(type, Float(argc, args, 2), Float(argc, args, 3), 0.0f, 0.0f);
    ParticleType_Colour2(type, static_cast<uint32_t>(Int(argc, args, 4)), static_cast<uint32_t>(Int(argc, args, 5)));
}

ACTION_BUILTIN(F_ActionParttypeCreate)
{
    int32_t type = ActionType(Int(argc, args, 0));
    if (type < 0)
        return;
    ParticleType_Shape(type, Int(argc, args, 1));
    ParticleType_Sprite(type, Int(argc, args, 2), true, false, false);
    ParticleType_Size(type, Float(argc, args, 3), Float(argc, args, 4), Float(argc, args, 5), 0.0f);
}

ACTION_BUILTIN(F_ActionParttypeColour)
{
    int32_t type = ActionType(Int(argc, args, 0));
    if (type < 0)
        return;
    auto colour1 = static_cast<uint32_t>(Int(argc, args, 2)), colour2 = static_cast<uint32_t>(Int(argc, args, 3));
    // Non-zero hands both colours to ParticleType_Colour2, zero to ParticleType_ColourMix. The
    // alpha pair is set in both cases.
    if (Int(argc, args, 1) != 0)
        ParticleType_Colour2(type, colour1, colour2);
    else
        ParticleType_ColourMix(type, colour1, colour2);
    ParticleType_Alpha2(type, Float(argc, args, 4), Float(argc, args, 5));
}

ACTION_BUILTIN(F_ActionParttypeLife)
{
    int32_t type = ActionType(Int(argc, args, 0));
    if (type >= 0)
        ParticleType_Life(type, Int(argc, args, 1), Int(argc, args, 2));
}

ACTION_BUILTIN(F_ActionParttypeSpeed)
{
    int32_t type = ActionType(Int(argc, args, 0));
    if (type < 0)
        return;
    // Argument 5 is negated on the way: the action asks for a slowdown as a positive number, so
    // 0.1 is passed on as a speed change of -0.1.
    ParticleType_Speed(type, Float(argc, args, 1), Float(argc, args, 2), -Float(argc, args, 5), 0.0f);
    ParticleType_Direction(type, Float(argc, args, 3), Float(argc, args, 4), 0.0f, 0.0f);
}

ACTION_BUILTIN(F_ActionParttypeGravity)
{
    int32_t type = ActionType(Int(argc, args, 0));
    if (type >= 0)
        ParticleType_Gravity(type, Float(argc, args, 1), Float(argc, args, 2));
}

ACTION_BUILTIN(F_ActionParttypeSecondary)
{
    int32_t type = ActionType(Int(argc, args, 0));
    if (type < 0)
        return;
    // The action lists slot before count, while the calls take count before type. The lookup comes
    // after ActionType, so a type that names its own slot finds its own id even on first use.
    ParticleType_Step(type, Int(argc, args, 2), TypeInSlot(Int(argc, args, 1)));
    ParticleType_Death(type, Int(argc, args, 4), TypeInSlot(Int(argc, args, 3)));
}

ACTION_BUILTIN(F_ActionPartemitCreate)
{
    int32_t slot = Int(argc, args, 0);
    if (!EmitterInRange(slot))
        return;
    int32_t system = ActionSystem();
    // A slot that already holds an emitter keeps it, so repeating the action only gives it a new
    // region and shape.
    if (ParticleActions.ActionParticleEmitters[slot] < 0)
        ParticleActions.ActionParticleEmitters[slot] = ParticleEmitter_Create(system);
    ParticleEmitter_Region(system, ParticleActions.ActionParticleEmitters[slot], Float(argc, args, 2),
                           Float(argc, args, 3), Float(argc, args, 4), Float(argc, args, 5), Int(argc, args, 1), 0);
}

ACTION_BUILTIN(F_ActionPartemitDestroy)
{
    int32_t slot = Int(argc, args, 0);
    if (!EmitterInRange(slot))
        return;
    int32_t system = ActionSystem();
    if (ParticleActions.ActionParticleEmitters[slot] >= 0)
        ParticleEmitter_Destroy(system, ParticleActions.ActionParticleEmitters[slot]);
}

ACTION_BUILTIN(F_ActionPartemitBurst)
{
    int32_t slot = Int(argc, args, 0);
    // EmitterReady has made sure of the slot range, the system and the emitter, so the tables can
    // be indexed directly here.
    if (EmitterReady(slot))
        ParticleEmitter_Burst(ParticleActions.ActionParticleSystem, ParticleActions.ActionParticleEmitters[slot],
                              TypeInSlot(Int(argc, args, 1)), Int(argc, args, 2));
}

ACTION_BUILTIN(F_ActionPartemitStream)
{
    int32_t slot = Int(argc, args, 0);
    if (EmitterReady(slot))
        ParticleEmitter_Stream(ParticleActions.ActionParticleSystem, ParticleActions.ActionParticleEmitters[slot],
                               TypeInSlot(Int(argc, args, 1)), Int(argc, args, 2));
}

ACTION_BUILTIN(F_ActionEffect)
{
    // The first flag is the reverse of argument 5: a choice of 0 passes true, and 1 passes false.
    CreateEffect(LooseReal(argc, args, 5) < 0.5, Int(argc, args, 0), RelX(self, Float(argc, args, 1)),
                 RelY(self, Float(argc, args, 2)), Int(argc, args, 3), static_cast<uint32_t>(Int(argc, args, 4)));
}

// ---------------------------------------------------------------------------
// CD audio.

ACTION_BUILTIN(F_ActionCdPlay)
{
    Cd_Play(Int(argc, args, 0), Int(argc, args, 1));
}

ACTION_BUILTIN(F_ActionCdStop)
{
    Cd_Stop();
}

ACTION_BUILTIN(F_ActionCdPause)
{
    Cd_Pause();
}

ACTION_BUILTIN(F_ActionCdResume)
{
    Cd_Resume();
}

ACTION_BUILTIN(F_ActionCdPresent)
{
    SetFlag(result, Cd_Present() != 0);
}

ACTION_BUILTIN(F_ActionCdPlaying)
{
    SetFlag(result, Cd_Playing() != 0);
}

// ---------------------------------------------------------------------------
// Drawing (every position relative under the flag).

ACTION_BUILTIN(F_ActionDrawSprite)
{
    CSprite* sprite = Sprite_Get(Int(argc, args, 0));
    if (sprite == nullptr) {
        ReportError("Trying to draw a non-existing sprite.", false);
        return;
    }
    float subimage = Float(argc, args, 3);
    // A negative subimage, such as -1, stands for the one self is showing now, or 0 when there is
    // no self.
    if (subimage < 0.0f)
        subimage = self != nullptr ? self->imageIndex : 0.0f;
    // The fraction is dropped downwards, so an image index of 2.7 draws subimage 2.
    sprite->SpriteDraw(static_cast<int32_t>(std::floor(subimage)), RelX(self, Float(argc, args, 1)),
                       RelY(self, Float(argc, args, 2)), 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
}

ACTION_BUILTIN(F_ActionDrawBackground)
{
    CBackground* background = Background_Get(Int(argc, args, 0));
    if (background == nullptr) {
        ReportError("Trying to draw a non-existing background.", false);
        return;
    }
    // One choice tiles in both directions. The area passed along starts at (0, 0) and has the size
    // of the current room, or zero size when there is no room.
    bool tiled = LooseReal(argc, args, 3) >= 0.5;
    float width = CurrentRoom != nullptr ? static_cast<float>(CurrentRoom->width) : 0.0f;
    float height = CurrentRoom != nullptr ? static_cast<float>(CurrentRoom->height) : 0.0f;
    background->DrawTiled(RelX(self, Float(argc, args, 1)), RelY(self, Float(argc, args, 2)), 1.0f, 1.0f, tiled, tiled,
                          0.0f, 0.0f, width, height, 0xFFFFFF, 1.0f);
}

ACTION_BUILTIN(F_ActionDrawText)
{
    const char* text = ArgAsString(args, 0);
    GR_Text_Draw(RelX(self, Float(argc, args, 1)), RelY(self, Float(argc, args, 2)), text != nullptr ? text : "", -1,
                 -1);
}

ACTION_BUILTIN(F_ActionDrawTextTransformed)
{
    const char* text = ArgAsString(args, 0);
    GR_Text_DrawTransformed(RelX(self, Float(argc, args, 1)), RelY(self, Float(argc, args, 2)),
                            text != nullptr ? text : "", -1, -1, Float(argc, args, 3), Float(argc, args, 4),
                            Float(argc, args, 5));
}

ACTION_BUILTIN(F_ActionDrawVariable)
{
    // ValueToString accepts more than strings and gives a buffer this function must free after
    // drawing. Without arguments an empty text is drawn.
    char* text = argc > 0 ? ValueToString(args[0]) : nullptr;
    GR_Text_Draw(RelX(self, Float(argc, args, 1)), RelY(self, Float(argc, args, 2)), text != nullptr ? text : "", -1,
                 -1);
    FreeMemory(text);
}

namespace {

struct Corners
{
    float x1, y1, x2, y2;
};

// Both corners move with self under the relative flag, so the size is unchanged: with self at
// (100, 50), the corners 0, 0, 32, 32 become 100, 50, 132, 82. Actions using this find their own
// arguments from index 4 on.
Corners ReadCorners(const CInstance* self, int argc, const ScriptValue* args)
{
    return {RelX(self, Float(argc, args, 0)), RelY(self, Float(argc, args, 1)), RelX(self, Float(argc, args, 2)),
            RelY(self, Float(argc, args, 3))};
}

uint32_t Colour(int argc, const ScriptValue* args, int index)
{
    return static_cast<uint32_t>(Int(argc, args, index));
}

} // namespace

ACTION_BUILTIN(F_ActionDrawRectangle)
{
    Corners c = ReadCorners(self, argc, args);
    GR_Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, Int(argc, args, 4));
}

ACTION_BUILTIN(F_ActionDrawGradientHor)
{
    Corners c = ReadCorners(self, argc, args);
    uint32_t left = Colour(argc, args, 4), right = Colour(argc, args, 5);
    // Corner colours go round the rectangle from the top left: top left, top right, bottom right,
    // bottom left. That is why right stands twice in the middle; the vertical form pairs them as
    // top, top, bottom, bottom.
    GR_Draw_RectangleColour(c.x1, c.y1, c.x2, c.y2, left, right, right, left, 0);
}

ACTION_BUILTIN(F_ActionDrawGradientVert)
{
    Corners c = ReadCorners(self, argc, args);
    uint32_t top = Colour(argc, args, 4), bottom = Colour(argc, args, 5);
    GR_Draw_RectangleColour(c.x1, c.y1, c.x2, c.y2, top, top, bottom, bottom, 0);
}

ACTION_BUILTIN(F_ActionDrawEllipse)
{
    Corners c = ReadCorners(self, argc, args);
    GR_Draw_Ellipse(c.x1, c.y1, c.x2, c.y2, Int(argc, args, 4));
}

ACTION_BUILTIN(F_ActionDrawEllipseGradient)
{
    Corners c = ReadCorners(self, argc, args);
    GR_Draw_EllipseColour(c.x1, c.y1, c.x2, c.y2, Colour(argc, args, 4), Colour(argc, args, 5), 0);
}

ACTION_BUILTIN(F_ActionDrawLine)
{
    Corners c = ReadCorners(self, argc, args);
    GR_Draw_Line(c.x1, c.y1, c.x2, c.y2);
}

ACTION_BUILTIN(F_ActionDrawArrow)
{
    Corners c = ReadCorners(self, argc, args);
    GR_Draw_Arrow(c.x1, c.y1, c.x2, c.y2, Float(argc, args, 4));
}

ACTION_BUILTIN(F_ActionColour)
{
    GR_Draw_SetColour(Colour(argc, args, 0));
}

ACTION_BUILTIN(F_ActionFont)
{
    GR_Text_SetFont(Int(argc, args, 0));
    GR_Text_SetHAlign(Int(argc, args, 1));
}

// ---------------------------------------------------------------------------
// Scripts and events.

ACTION_BUILTIN(F_ActionExecuteScript)
{
    constexpr int ARGUMENTS = 5;
    // The script gets its own copies, so whatever it does to its arguments leaves the caller's
    // values alone.
    ScriptValue copies[ARGUMENTS];
    for (int i = 0; i < ARGUMENTS; i++) {
        // The script is always given five arguments. With argc 3, the first two come from args[1]
        // and args[2], and the remaining three are 0.
        copies[i] = MakeReal(0.0);
        if (i + 1 < argc)
            CopyValue(&copies[i], args[i + 1]);
    }
    *result = MakeReal(0.0);
    (void)Script_Run(Int(argc, args, 0), self, other, ARGUMENTS, result, copies);
    // Released only after the run, since the script reads these values while it executes.
    for (ScriptValue& copy : copies)
        ReleaseValue(&copy);
    if (ScriptError.ErrorPending && ScriptError.LastErrorText != nullptr) {
        // The text is taken into a local string and the pending mark cleared before reporting, so
        // the report does not depend on LastErrorText staying in place while ReportError runs.
        std::string message = ScriptError.LastErrorText;
        ScriptError.ErrorPending = false;
        ReportError(message.c_str(), false);
    }
}

ACTION_BUILTIN(F_ActionInherited)
{
    // Starts from the object recorded for the running event, not from self's own object. When the
    // parent's event inherits in turn, the search then goes on from the parent instead of
    // returning to the same event.
    CObject* running = Object_Get(EventDispatch.CurrentEvent.object);
    if (running == nullptr)
        return;
    CObject* parent = Object_Get(running->parentIndex);
    // An object without a parent does nothing. The parent's event runs with the same self, other,
    // type and number as the current one.
    if (parent != nullptr)
        PerformEventAs(self, other, parent, EventDispatch.CurrentEvent.type, EventDispatch.CurrentEvent.number);
}

ACTION_BUILTIN(F_ActionNothing) {}
