// CD audio through text commands to the drive's "cdaudio" device.
#include "Files/Sound/Sound_Cd.h"

#include "Files/Code/Code_Console.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Replies are read from a 20-byte area: at most 19 characters.
constexpr size_t REPLY_ROOM = 19;

// The machine's drive: there is never a disc in it.
class NoDiscDrive : public ICdDrive
{
public:
    // Denies that a disc is present and answers all other commands with empty text, which Number
    // reads as 0.
    std::string Send(const std::string& command) override
    {
        return command == "status cdaudio media present" ? "false" : "";
    }
};

NoDiscDrive g_noDisc;
ICdDrive* g_drive = nullptr;

std::string Send(const std::string& command)
{
    std::string reply = (g_drive != nullptr ? *g_drive : static_cast<ICdDrive&>(g_noDisc)).Send(command);
    if (reply.size() > REPLY_ROOM)
        reply.resize(REPLY_ROOM);
    return reply;
}

// A number as decimal text: its leading digits, 0 when none.
int32_t Number(const std::string& text)
{
    return static_cast<int32_t>(std::atoi(text.c_str()));
}

// Two characters of a reply from `at` as a number (0 past the end).
int32_t Field(const std::string& text, size_t at)
{
    // The bounds test matters because substr throws when the start lies past the end. From
    // "03:12:45:10", positions 0, 3 and 6 give 3, 12 and 45.
    return at < text.size() ? Number(text.substr(at, 2)) : 0;
}

// The queries that read one number in a time format, then go back to tmsf.
int32_t QueryInFormat(const char* format, const std::string& query)
{
    // The format must be set before the query, as the drive answers in the current one; it goes
    // back to tmsf even when there is no disc.
    Send(format);
    int32_t answer = Cd_Present() != 0 ? Number(Send(query)) : 0;
    Send("set cdaudio time format tmsf wait");
    return answer;
}

} // namespace

void Cd_SetDrive(ICdDrive* drive)
{
    g_drive = drive;
}

void Cd_Init()
{
    Send("close cdaudio");
    Send("open cdaudio");
}

int32_t Cd_Present()
{
    Send("open cdaudio");
    return Send("status cdaudio media present") == "true" ? 1 : 0;
}

int32_t Cd_Number()
{
    // Cd_Present sends the same command again. The repeat is part of the sequence a scripted drive
    // sees, so dropping it changes what tests observe.
    Send("open cdaudio");
    return Cd_Present() != 0 ? Number(Send("status cdaudio number of tracks")) : 0;
}

int32_t Cd_Playing()
{
    Send("open cdaudio");
    // && binds tighter than ?:, so the mode is asked for only with a disc present, and both
    // conditions are needed for 1.
    return Cd_Present() != 0 && Send("status cdaudio mode") == "playing" ? 1 : 0;
}

int32_t Cd_Paused()
{
    Send("open cdaudio");
    if (Cd_Present() == 0)
        return 0;
    std::string mode = Send("status cdaudio mode");
    return mode == "paused" || mode == "stopped" ? 1 : 0;
}

int32_t Cd_Track()
{
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    return Cd_Present() != 0 ? Field(Send("status cdaudio position"), 0) : 0;
}

int32_t Cd_Length()
{
    Send("open cdaudio");
    return QueryInFormat("set cdaudio time format ms wait", "status cdaudio length wait");
}

int32_t Cd_TrackLength(int32_t track)
{
    Send("open cdaudio");
    // Without a disc Cd_Number is 0, so every track number is refused here.
    if (track <= 0 || track > Cd_Number())
        return 0;
    return QueryInFormat("set cdaudio time format milliseconds wait",
                         "status cdaudio length track " + std::to_string(track));
}

int32_t Cd_Position()
{
    Send("open cdaudio");
    return QueryInFormat("set cdaudio time format milliseconds wait", "status cdaudio position");
}

int32_t Cd_TrackPosition()
{
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (Cd_Present() == 0)
        return 0;
    // tt:mm:ss:ff
    std::string position = Send("status cdaudio position");
    // Minutes and seconds within the track, with frames dropped: "03:02:05:40" gives (2 * 60 + 5)
    // * 1000 = 125000.
    return (Field(position, 3) * 60 + Field(position, 6)) * 1000;
}

void Cd_Play(int32_t first, int32_t last)
{
    if (Cd_Present() == 0)
        return;
    // Makes the drive read the bare numbers below as tracks rather than milliseconds.
    Send("set cdaudio time format tmsf wait");
    if (last < first)
        return;
    if (first < 1)
        first = 1;
    // Play stops on reaching the "to" position, so the end is the start of the following track:
    // tracks 2 to 4 of 10 send "from 2 to 5". The last track has no follower, so "to" is left out.
    if (last < Cd_Number())
        Send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
    else
        Send("play cdaudio from " + std::to_string(first));
}

void Cd_Stop()
{
    if (Cd_Present() != 0)
        Send("stop cdaudio");
}

void Cd_Pause()
{
    if (Cd_Present() != 0)
        Send("pause cdaudio");
}

void Cd_Resume()
{
    // Play without a "from" carries on from the current position.
    if (Cd_Present() != 0)
        Send("play cdaudio");
}

void Cd_SetPosition(int32_t milliseconds)
{
    if (Cd_Present() == 0)
        return;
    Send("set cdaudio time format milliseconds wait");
    std::string at = std::to_string(milliseconds);
    // A playing disc goes on playing from the new place, while otherwise the position only moves.
    // Cd_Playing leaves the time format alone, so the number is still read as milliseconds.
    Send(Cd_Playing() != 0 ? "play cdaudio from " + at : "seek cdaudio to " + at);
    Send("set cdaudio time format tmsf");
}

void Cd_SetTrackPosition(int32_t milliseconds)
{
    if (Cd_Present() == 0 || Cd_Track() <= 0)
        return;
    char position[64];
    // Builds track:minutes:seconds, dropping any part of a second: 125500 ms in track 3 becomes
    // "3:2:5". Three ints and two colons fit easily in 64 bytes.
    std::snprintf(position, sizeof position, "%d:%d:%d", Cd_Track(), milliseconds / 60000,
                  (milliseconds % 60000) / 1000);
    Send("set cdaudio time format tmsf wait");
    Send(std::string(Cd_Playing() != 0 ? "play cdaudio from " : "seek cdaudio to ") + position);
    Send("set cdaudio time format tmsf");
}

void Cd_OpenDoor()
{
    Send("open cdaudio");
    Send("set cdaudio door open");
}

void Cd_CloseDoor()
{
    // There is no disc test here, since it would keep an empty drive from closing.
    Send("open cdaudio");
    Send("set cdaudio door closed");
}

std::string Mci_Command(const char* text)
{
    // Passing the text as an argument keeps percent signs in it from being read as format codes;
    // null is logged as an empty line.
    DebugConsole->Output("%s\n", text != nullptr ? text : "");
    return "";
}
