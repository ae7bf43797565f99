// Frames of the player's figure read back from the application surface:
// the room columns where the frames with and without him differ, with the
// camera held centred on him, tell where his figure is drawn.
#pragma once

#include "tests/game/FrameReadSupport.h"
#include "tests/game/PlayerRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace test {

/// A range of room x.
struct Extent
{
    double left = 1e9, right = -1e9;
};

/// The room's x range of the columns in which two frames differ, with the
/// view's left edge and width.
inline Extent Difference(const Frame& a, const Frame& b, double viewX, double viewWidth)
{
    Extent extent;
    if (a.pixels.size() != b.pixels.size() || a.width == 0)
        return extent;
    const double scale = viewWidth / a.width;
    for (int32_t y = 0; y < a.height; y++)
        for (int32_t x = 0; x < a.width; x++) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
            if (a.pixels[i] == b.pixels[i])
                continue;
            extent.left = std::min(extent.left, viewX + x * scale);
            extent.right = std::max(extent.right, viewX + (x + 1) * scale);
        }
    return extent;
}

/// Expects the figure facing left (drawn over `left`) to be the mirror
/// image about `x` of the figure facing right (over `right`), within 4
/// pixels; and the figure facing right not to be its own mirror image (the
/// arm and gun reach further right), else the check would prove nothing.
inline void ExpectMirrored(const Extent& right, const Extent& left, double x)
{
    EXPECT_GT((right.right - x) - (x - right.left), 8);
    EXPECT_NEAR(right.right - x, x - left.left, 4);
    EXPECT_NEAR(x - right.left, left.right - x, 4);
}

class FigureRun : public PlayerRun
{
protected:
    /// The room x range where the player of `stage` (a touch stage) is
    /// drawn aiming `aim`, standing at rest with the camera centred on him.
    Extent FigureExtent(const Stage& stage, double aim)
    {
        Extent extent;
        Frame with;
        PlayStage(stage, [&](CInstance* player, int n) {
            const double width = Var(player, game::VAR_view_wview, 0);
            const double height = Var(player, game::VAR_view_hview, 0);
            if (n == 0)
                SetSlot(player, game::SLOT_actual_angle, aim);
            // The camera centred on the player stays where it is.
            SetVar(player, game::VAR_view_xview, stage.playerX - width * 0.5, 0);
            SetVar(player, game::VAR_view_yview, stage.playerY - height * 0.5, 0);
            if (n == 3) {
                with = LastFrame(player);
                SetVar(player, game::VAR_visible, 0);
                return true;
            }
            if (n == 4) {
                extent = Difference(with, LastFrame(player), Var(player, game::VAR_view_xview, 0), width);
                return false;
            }
            return true;
        });
        return extent;
    }
};

} // namespace test
