// Timelines: code scheduled by step. A timeline is a list of moments, each
// a step number with the code to run when an instance's timeline position
// passes it. The instances keep their own positions, so one timeline can
// run for many instances at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CEvent;
class GameDataView;

/// The code of one moment: an event the timeline owns (from the game
/// data), a script (added at run time), or nothing.
struct TimeLineCode
{
    enum Kind : int32_t
    {
        NONE = 0,
        EVENT = 1,
        SCRIPT = 2,
    };
    Kind kind = NONE;
    CEvent* event = nullptr; // EVENT: owned by the timeline, valid until the moment changes
    int32_t script = -1;     // SCRIPT: the script index
};

class CTimeLine
{
public:
    CTimeLine();
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    /// Reads a TMLN entry at `entry` (name word, moment count, moments of
    /// step and action-list offset). False when anything lies outside the
    /// data or the steps are not strictly ascending; the timeline is then
    /// left empty.
    bool LoadFromChunk(const GameDataView& data, uint32_t entry);
    /// Compiles every moment's event with event_type 100000 and the
    /// moment's step as event_number (event_object is the caller's). False
    /// at the first failure.
    bool Compile();
    /// Drops every moment and deletes the events.
    void Clear();

    /// Number of moments.
    int32_t GetCount() const { return static_cast<int32_t>(m_moments.size()); }
    /// Step of moment `index`, 0 outside the moments.
    int32_t GetTime(int32_t index) const;
    /// Code of moment `index`; NONE outside the moments.
    TimeLineCode GetEvent(int32_t index) const;
    /// Index of the moment at step `step`, or -1.
    int32_t FindMoment(int32_t step) const;
    /// Index of the first moment whose step is at least `position`: 0
    /// without moments, the moment count when the position lies beyond the
    /// last step.
    int32_t FirstAtOrAfter(double position) const;
    /// Index of the last moment whose step is at most `position`; -1
    /// without moments or before the first step.
    int32_t LastAtOrBefore(double position) const;

    /// Adds a moment running `script` at `step`, in step order; nothing
    /// when a moment already has that step.
    void AddMomentScript(int32_t step, int32_t script);
    /// The moment at `step` runs `script` instead of its former code (its
    /// event is deleted); nothing when no moment has that step.
    void SetMomentScript(int32_t step, int32_t script);
    /// Removes the moment at `step` with its code; later moments move down.
    void DeleteMoment(int32_t step);

private:
    struct Moment
    {
        int32_t step = 0;
        std::unique_ptr<CEvent> event; // null for a script or no code
        int32_t script = -1;           // >= 0 when the moment runs a script
        bool isScript = false;
    };

    std::vector<Moment> m_moments; // strictly ascending steps
};
