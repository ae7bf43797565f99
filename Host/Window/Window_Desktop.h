// What the desktop offers beside the window: the clipboard's text and the
// screen's dots per inch. Headless runs (the fake display) have neither: the
// clipboard is unavailable and the screen answers 96 dots per inch.
#pragma once

#include <optional>
#include <string>

/// Dots per inch a screen answers when the system does not say.
constexpr float HOST_DEFAULT_DPI = 96.0f;

/// True when the clipboard holds text that is not empty.
bool HostClipboard_HasText();
/// The clipboard's text as UTF-8: empty when it holds none, nothing when
/// the clipboard cannot be reached.
std::optional<std::string> HostClipboard_GetText();
/// Puts `utf8` on the clipboard (the empty text empties it); false when
/// the clipboard cannot be reached.
bool HostClipboard_SetText(const char* utf8);

/// The primary screen's horizontal and vertical dots per inch, or
/// HOST_DEFAULT_DPI for each when the system does not say.
void HostDisplay_GetDpi(float* x, float* y);
