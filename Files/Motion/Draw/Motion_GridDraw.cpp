// Drawing a motion-planning grid: every cell a filled rectangle.
#include "Files/Graphics/Draw_State.h"
#include "Files/Motion/Motion_Grid.h"

#include <cstdint>

void CGrid::Draw() const
{
    // The index steps down a column first, the same order as the cells are stored.
    for (int32_t h = 0; h < m_hCells; h++) {
        for (int32_t v = 0; v < m_vCells; v++) {
            // Only the forbidden value is tested, so any other value draws in the free colour.
            uint32_t colour = m_cells[static_cast<size_t>(Index(h, v))] == GRID_CELL_FORBIDDEN ? GRID_COLOUR_FORBIDDEN
                                                                                               : GRID_COLOUR_FREE;
            // With a left edge of 100 and cells 32 wide, column 3 spans x 196 to 228.
            int64_t x1 = m_left + int64_t{h} * m_cellWidth;
            int64_t y1 = m_top + int64_t{v} * m_cellHeight;
            GR_Draw_RectangleColour(static_cast<float>(x1), static_cast<float>(y1),
                                    static_cast<float>(x1 + m_cellWidth), static_cast<float>(y1 + m_cellHeight), colour,
                                    colour, colour, colour, 0);
        }
    }
}

void Motion_Grid_Draw(int32_t id)
{
    if (CGrid* grid = Motion_Grid_Get(id))
        grid->Draw();
}
