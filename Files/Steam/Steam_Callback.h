// The objects through which the Steam client library calls the engine
// back: persistent callbacks registered under a callback id, and one-shot
// call results bound to the handle of one asynchronous call.
#pragma once

#include "Files/Steam/Steam_Main.h"
#include "Host/Steam/Steam_Api.h"

#include <cstdint>

/// A persistent callback: `Owner::*handler` runs with every record of the
/// callback id. Registers itself when made and, when registered,
/// unregisters when destroyed.
template <class Owner, class Record> class SteamCallback final : public CCallbackBase
{
public:
    using Handler = void (Owner::*)(Record* record);

    SteamCallback(Owner* owner, Handler handler, int32_t id) : m_owner(owner), m_handler(handler)
    {
        Steam_RegisterCallback(this, id);
    }
    ~SteamCallback()
    {
        if ((flags & FLAG_REGISTERED) != 0)
            Steam_UnregisterCallback(this);
    }

    void Run(void* record) override { (m_owner->*m_handler)(static_cast<Record*>(record)); }
    void Run(void* record, bool, SteamAPICall_t) override { Run(record); }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Record)); }

private:
    Owner* m_owner;
    Handler m_handler;
};

/// A one-shot call result. Every live one is known to the layer, which
/// deletes those still waiting at shut-down.
class SteamCallResultBase : public CCallbackBase
{
public:
    SteamCallResultBase(const SteamCallResultBase&) = delete;
    SteamCallResultBase& operator=(const SteamCallResultBase&) = delete;
    /// Unbinds a bound handle.
    virtual ~SteamCallResultBase();

    /// Binds to `call`, first unbinding a previous non-zero handle; a zero
    /// handle is never bound, so no result ever arrives for it.
    void Bind(SteamAPICall_t call);
    /// The handle waited for (0 when none).
    SteamAPICall_t Call() const { return m_call; }

    /// Deletes every call result still alive (shut-down).
    static void DeleteAll();
    /// How many are alive.
    static int32_t LiveCount();

    void Run(void*) override {}
    /// Runs Deliver when `call` is the handle waited for, after clearing it.
    void Run(void* record, bool ioFailure, SteamAPICall_t call) override;

protected:
    SteamCallResultBase();
    virtual void Deliver(void* record, bool ioFailure) = 0;

private:
    SteamAPICall_t m_call = 0;
    SteamCallResultBase* m_prev = nullptr;
    SteamCallResultBase* m_next = nullptr;
};

/// A call result whose record is `Record`. OnResult runs once; the handlers
/// of this layer delete themselves there (a retry binds again instead).
template <class Record> class SteamCallResult : public SteamCallResultBase
{
public:
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Record)); }

protected:
    virtual void OnResult(Record* record, bool ioFailure) = 0;

private:
    void Deliver(void* record, bool ioFailure) final { OnResult(static_cast<Record*>(record), ioFailure); }
};
