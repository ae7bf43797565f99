// The helpers the shot's effects share.
#include "game/objects/Objects_Effects.h"

#include "Files/Command/Command_Instance.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Names.h"
#include "game/Game_Slots.h"

#include <cmath>
#include <vector>

namespace game::effects {

// ChooseValue takes an array of pointers to script values, so the numbers are boxed in `held`,
// which must outlive the call.
double Choose(std::initializer_list<double> values)
{
    std::vector<ScriptValue> held;
    std::vector<ScriptValue*> pointers;
    held.reserve(values.size());
    for (double value : values)
        held.push_back(MakeReal(value));
    // Pointers are taken only once `held` is full, as growth could move the values they address.
    for (ScriptValue& value : held)
        pointers.push_back(&value);
    Value chosen;
    ChooseValue(chosen.Raw(), static_cast<int>(pointers.size()), pointers.data());
    return chosen.Real();
}

bool OneIn(double n)
{
    // With n = 30, a draw of 0.7 floors to 0 and succeeds; 1.2 floors to 1 and fails.
    return Eq(std::floor(RandomReal(n)), 0);
}

void Draw(CInstance* self, double sprite, double frame, double x, double y, double xScale, double yScale, double angle,
          double alpha)
{
    // Truncation drops a frame's fraction: 2.9 draws frame 2.
    DrawSpriteExt(self, static_cast<int32_t>(sprite), static_cast<int32_t>(std::trunc(frame)), static_cast<float>(x),
                  static_cast<float>(y), static_cast<float>(xScale), static_cast<float>(yScale),
                  static_cast<float>(angle), WHITE, static_cast<float>(alpha));
}

int32_t CreateHere(Context& c, int32_t object)
{
    return InstanceCreate(static_cast<float>(c.GetReal(VAR_x)), static_cast<float>(c.GetReal(VAR_y)), object);
}

void DestroySelf(Context& c)
{
    InstanceDestroy(c.self);
}

// Gore asks this at each draw, so a changed option also applies to existing stains.
bool GoreShown()
{
    return Context::GlobalFlag(GLOBAL_settings_gore_show);
}

double RemainsLifetime()
{
    // Tested first, so the phone's range wins if both flags are set.
    if (Context::GlobalFlag(GLOBAL_dev_phone))
        return RandomRange(100, 200);
    if (Context::GlobalFlag(GLOBAL_dev_tablet))
        return RandomRange(200, 500);
    return RandomRange(300, 1000);
}

} // namespace game::effects
