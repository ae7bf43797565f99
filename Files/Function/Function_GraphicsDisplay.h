// The display, window and screen built-ins of the graphics group: display
// mode queries and changes, the main window's state, the pointer, and the
// screen saved as a PNG file. Each converts its arguments and calls the
// display layer, the window glue, the device or the read-back.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define GRAPHICS_DISPLAY_BUILTIN(name)                                                                                 \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// display_get_width/height/colordepth/frequency/orientation ().
GRAPHICS_DISPLAY_BUILTIN(F_DisplayGetWidth);
GRAPHICS_DISPLAY_BUILTIN(F_DisplayGetHeight);
GRAPHICS_DISPLAY_BUILTIN(F_DisplayGetColourDepth);
GRAPHICS_DISPLAY_BUILTIN(F_DisplayGetFrequency);
GRAPHICS_DISPLAY_BUILTIN(F_DisplayGetOrientation);
/// display_set_size (w, h), _colordepth (bits), _frequency (hz), _all (w,
/// h, hz, bits): the mode change's answer; the device is reset whatever it
/// was.
GRAPHICS_DISPLAY_BUILTIN(F_DisplaySetSize);
GRAPHICS_DISPLAY_BUILTIN(F_DisplaySetColourDepth);
GRAPHICS_DISPLAY_BUILTIN(F_DisplaySetFrequency);
GRAPHICS_DISPLAY_BUILTIN(F_DisplaySetAll);
/// display_test_all (w, h, hz, bits): no reset.
GRAPHICS_DISPLAY_BUILTIN(F_DisplayTestAll);
/// display_reset (antialias, vsync): the settings of the device reset that
/// the next frame makes.
GRAPHICS_DISPLAY_BUILTIN(F_DisplayReset);
/// display_mouse_get_x/y (), display_mouse_set (x, y).
GRAPHICS_DISPLAY_BUILTIN(F_DisplayMouseGetX);
GRAPHICS_DISPLAY_BUILTIN(F_DisplayMouseGetY);
GRAPHICS_DISPLAY_BUILTIN(F_DisplayMouseSet);

/// window_set_fullscreen (on), window_get_fullscreen ().
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetFullscreen);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetFullscreen);
/// window_set_caption (text), window_get_caption ().
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetCaption);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetCaption);
/// window_set_cursor (kind), window_get_cursor ().
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetCursor);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetCursor);
/// window_set_colour/color (colour), window_get_colour/color ().
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetColour);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetColour);
/// window_set_min_width/max_width/min_height/max_height (value).
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetMinWidth);
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetMaxWidth);
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetMinHeight);
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetMaxHeight);
/// window_set_position (x, y), _size (w, h), _rectangle (x, y, w, h),
/// window_center ().
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetPosition);
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetSize);
GRAPHICS_DISPLAY_BUILTIN(F_WindowSetRectangle);
GRAPHICS_DISPLAY_BUILTIN(F_WindowCenter);
/// window_get_x/y/width/height ().
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetX);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetY);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetWidth);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetHeight);
/// window_get_visible_rects (x1, y1, x2, y2): eight reals per display.
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetVisibleRects);
/// window_mouse_get_x/y (), window_mouse_set (x, y).
GRAPHICS_DISPLAY_BUILTIN(F_WindowMouseGetX);
GRAPHICS_DISPLAY_BUILTIN(F_WindowMouseGetY);
GRAPHICS_DISPLAY_BUILTIN(F_WindowMouseSet);
/// window_view_mouse_get_x/y (view), window_views_mouse_get_x/y ().
GRAPHICS_DISPLAY_BUILTIN(F_WindowViewMouseGetX);
GRAPHICS_DISPLAY_BUILTIN(F_WindowViewMouseGetY);
GRAPHICS_DISPLAY_BUILTIN(F_WindowViewsMouseGetX);
GRAPHICS_DISPLAY_BUILTIN(F_WindowViewsMouseGetY);
/// window_get_visible (): the window-visible byte, always 1.
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetVisible);
/// The window settings this platform does not have: the setters accept
/// their arguments and do nothing, the getters answer 0.
GRAPHICS_DISPLAY_BUILTIN(F_WindowIgnored);
GRAPHICS_DISPLAY_BUILTIN(F_WindowGetZero);

/// screen_save (name).
GRAPHICS_DISPLAY_BUILTIN(F_ScreenSave);
/// screen_save_part (name, x, y, width, height).
GRAPHICS_DISPLAY_BUILTIN(F_ScreenSavePart);

#undef GRAPHICS_DISPLAY_BUILTIN
