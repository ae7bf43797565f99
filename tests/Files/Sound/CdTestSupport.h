// A scripted CD drive for tests: it records the commands sent and answers
// from a table, as a drive holding a disc of 12 tracks.
#pragma once

#include "Files/Sound/Sound_Cd.h"

#include <map>
#include <string>
#include <vector>

namespace test {

/// A drive with a disc of 12 tracks; replies come from `replies`.
class ScriptedDrive : public ICdDrive
{
public:
    std::string Send(const std::string& command) override
    {
        sent.push_back(command);
        auto reply = replies.find(command);
        return reply != replies.end() ? reply->second : "";
    }

    // The commands sent, without the "open cdaudio" and presence checks.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> commands;
        for (const std::string& command : sent) {
            if (command != "open cdaudio" && command != "status cdaudio media present")
                commands.push_back(command);
        }
        return commands;
    }

    std::vector<std::string> sent;
    std::map<std::string, std::string> replies = {
        {"status cdaudio media present", "true"},
        {"status cdaudio number of tracks", "12"},
        {"status cdaudio mode", "playing"},
        {"status cdaudio position", "02:12:34:56"},
    };
};

} // namespace test
