// Text from outside the engine (game files, scripts, peers, file names)
// made safe to quote in a message: printed on a terminal, a control
// character can clear the screen, move the cursor or reset the terminal,
// and a line break can fake a line of the log. Every message that quotes
// such text passes it through Text_Escape.
#pragma once

#include <string>
#include <string_view>

/// What Text_Escape keeps of a text's layout.
enum TextEscapeLayout : int
{
    TEXT_ONE_LINE = 0,   // line breaks and tabs are escaped too
    TEXT_MULTI_LINE = 1, // "\n" and "\t" stay as they are
};

/// `text` with each control character (below 0x20, 0x7F, and U+0080 to
/// U+009F) and each byte that is not part of valid UTF-8 written as a
/// visible escape: "\n", "\r" and "\t" for those three, "\x1B" (two hex
/// digits per byte) for the others. Other text, UTF-8 letters included,
/// stays as it is.
std::string Text_Escape(std::string_view text, TextEscapeLayout layout = TEXT_ONE_LINE);
