/*
 * Turns command-line text into tokens and tokens into the fields of the shared RunSettings.
 * Options are read from left to right in one pass, each taking its arguments from the tokens that
 * follow, so order matters and a later option can override an earlier one. The help scan works on
 * the same tokens without changing any setting, and keeps its own table of how many arguments an
 * option takes, which has to agree with the parser.
 */
#include "Platform/CommandLine.h"

#include "Platform/RunState.h"

#include <cstdlib>
#include <cstring>

std::vector<std::string> ParameterStrings;

namespace {

// Control characters and the space separate tokens; byte 0 does not and stays inside its token.
bool IsSeparator(unsigned char byte)
{
    return byte >= 1 && byte <= 32;
}

} // namespace

// A quote switches quoting on or off and is dropped itself, even in mid-token: a "b c"d "" gives
// three tokens, a, b cd and an empty one. An unclosed quote runs to the end of the text, and there
// is no escape for a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSeparator(static_cast<unsigned char>(text[at])))
            at++;
        if (at >= text.size())
            break;
        std::string token;
        bool quoted = false;
        while (at < text.size() && (quoted || !IsSeparator(static_cast<unsigned char>(text[at])))) {
            if (text[at] == '"')
                quoted = !quoted;
            else
                token += text[at];
            at++;
        }
        tokens.push_back(token);
    }
    return tokens;
}

// Only the fields assigned at the top are reset; the others, such as GameFilePath, TraceMode and
// Headless, keep what they held before the call unless an option sets them. Unknown tokens are
// passed over but remain in ParameterStrings. On a false answer the settings read so far stay
// stored.
bool ParseCommandLine(const std::vector<std::string>& tokens, std::string* problem)
{
    RunSettingsRecord& s = RunSettings;
    s.DebugMode = false;
    s.ExternalCallsOff = false;
    s.RecordInput = false;
    s.PlaybackInput = false;
    s.UseNewExec = true;
    s.NoAudio = false;
    s.InAWindow = false;
    s.GameFileNamed = false;
    s.DebugFlags = 0;
    ParameterStrings = tokens;

    // An option's arguments are the tokens after it, whatever they are.
    bool gameEmpty = false;  // the last "-game" named no file
    bool gameGiven = false;  // ... though a token followed it
    std::string inputOption; // "-record" or "-playback" without a file
    size_t at = 0;
    // Past the last token this gives an empty string and leaves the position alone, so an option
    // at the very end sees an empty argument.
    auto next = [&]() -> std::string { return at < tokens.size() ? tokens[at++] : std::string(); };
    while (at < tokens.size()) {
        std::string token = next();
        if (token == "-debug") {
            // Counts only while no game path is set: "-debug -game x" turns debug mode on, "-game
            // x -debug" does not.
            if (s.GameFilePath.empty()) {
                s.DebugMode = true;
                s.DebugFlags = 2;
            }
        } else if (token == "-trace") {
            s.TraceMode = true;
        } else if (token == "-ext") {
            s.ExternalCallsOff = true;
        } else if (token == "-noerrors") {
            s.ShowErrors = false;
        } else if (token == "-oldexec") {
            s.UseNewExec = false;
        } else if (token == "-noaudio") {
            s.NoAudio = true;
        } else if (token == "-inawindow") {
            s.InAWindow = true;
        } else if (token == "-game") {
            // Must be taken before next() moves on. It tells a final "-game" with nothing after it
            // from one followed by an empty token, which get different messages.
            gameGiven = at < tokens.size();
            s.GameFilePath = next();
            gameEmpty = s.GameFilePath.empty();
            s.GameFileNamed = !gameEmpty;
        } else if (token == "-exit") {
            s.ExitGamePath = next();
        } else if (token == "-dir") {
            s.DirPath = next();
        } else if (token == "-record") {
            s.RecordInput = true;
            s.InputFileName = next();
            // Shared with "-playback", as is InputFileName: the last of the two decides, so a
            // later one with a file clears an earlier one's complaint.
            inputOption = s.InputFileName.empty() ? token : std::string();
        } else if (token == "-steam") {
            s.NoExternalDlls = true;
        } else if (token == "-software") {
            s.SoftwareDevice = true;
        } else if (token == "-intel") {
            s.IntelMode = true;
            s.SmallVertexBuffers = true;
        } else if (token == "-audiodebug") {
            // Added to the bits already there: after "-debug" the flags become 0x12.
            s.DebugFlags |= 0x10;
        } else if (token == "-networkdebug") {
            s.NetworkDebug = true;
        } else if (token == "-vanillaGFX") {
            s.VanillaGfx = true;
        } else if (token == "-playback") {
            s.PlaybackInput = true;
            s.InputFileName = next();
            inputOption = s.InputFileName.empty() ? token : std::string();
        } else if (token == "-output") {
            s.OutputToFile = true;
            s.OutputFileName = next();
        } else if (token == "-debugoutput") {
            s.DebugOutputToFile = true;
            s.DebugOutputFileName = next();
        } else if (token == "-headless") {
            s.Headless = s.HeadlessNoEcho = s.HeadlessNoDialogs = s.HeadlessNoSplash = true;
        } else if (token == "-profiledump") {
            s.ProfileDumpFile = next();
            // atoi gives 0 when the seconds are missing or are not a number.
            s.ProfileDumpSeconds = std::atoi(next().c_str());
        } else if (token.rfind("kvplayer:", 0) == 0) {
            std::string launch = token;
            if (!launch.empty() && launch.back() == '/')
                launch.pop_back();
            size_t prefix = launch.rfind("kvplayer://", 0) == 0 ? std::strlen("kvplayer://") : std::strlen("kvplayer:");
            s.LaunchToken = launch.size() > prefix ? launch.substr(prefix) : std::string();
        }
    }
    // Just one problem is reported, and a missing game file goes before a missing input file. A
    // null `problem` loses the text but not the false answer.
    if (gameEmpty && problem != nullptr)
        *problem = gameGiven ? "The option -game was given an empty file name"
                             : "The option -game needs the path of a game file after it";
    if (!gameEmpty && !inputOption.empty() && problem != nullptr)
        *problem = "The option " + inputOption + " needs the path of an input file after it";
    return !gameEmpty && inputOption.empty();
}

bool HelpAsked(const std::vector<std::string>& tokens)
{
    // The options that take arguments, and how many: their arguments are
    // never options (a file may be called -h).
    static const std::pair<const char*, size_t> TAKING[] = {
        {"-game", 1},     {"-exit", 1},   {"-dir", 1},         {"-record", 1},
        {"-playback", 1}, {"-output", 1}, {"-debugoutput", 1}, {"-profiledump", 2},
    };
    // Starts at 1 to pass over the program's name.
    for (size_t at = 1; at < tokens.size(); at++) {
        const std::string& token = tokens[at];
        if (token == "-h" || token == "--help")
            return true;
        for (const auto& [option, count] : TAKING) {
            if (token == option) {
                // The loop's own increment then steps past the option itself. In "-game -h --help"
                // the "-h" is skipped as a file name and "--help" answers true. A jump beyond the
                // last token just ends the loop.
                at += count;
                break;
            }
        }
    }
    return false;
}

// The option list is plain text, so an option added to ParseCommandLine has to be added here by
// hand.
std::string CommandLineUsage(const std::string& program, const std::string& saveFolder, bool carriesGame)
{
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole name is kept.
    std::string name = program.substr(program.find_last_of('/') + 1);
    return "Usage: " + name + " [options]\n\n" +
           (carriesGame ? "  -game FILE          not read: this program carries its own game data\n"
                        : "  -game FILE          play the game data in FILE (else data.win beside the program)\n") +
           "  -headless           play without a window, sound or dialogs\n"
           "  -noaudio            play without the audio engine\n"
           "  -inawindow          never start full screen\n"
           "  -record FILE        write the keyboard and mouse input of every step into FILE\n"
           "  -playback FILE      play the input of FILE back in place of the keyboard and mouse\n"
           "  -debugoutput FILE   write the debug log into FILE (else debug.log in the save folder)\n"
           "  -output FILE        write the game's messages into FILE too\n"
           "  -noerrors           show no error dialog before the game data is read\n"
           "  -oldexec            run scripts with the tree interpreter\n"
           "  -debug, -trace      debug mode; trace the byte-code machine\n"
           "  -audiodebug         show the audio overlay\n"
           "  -networkdebug       log every network packet\n"
           "  -ext, -steam        no external calls; no external libraries\n"
           "  -software, -intel, -vanillaGFX\n"
           "                      graphics device choices\n"
           "  -profiledump FILE SECONDS\n"
           "                      write the profile into FILE every SECONDS\n"
           "  -exit FILE          play FILE when this game ends\n"
           "  -dir PATH           kept for the game\n"
           "  -h, --help          this text\n"
           "\n"
           "Other arguments are kept for the game (parameter_string).\n"
           "Ctrl-C, SIGTERM or SIGHUP end the game as closing its window does.\n"
           "Save folder: " +
           saveFolder + "\n";
}
