/*
 * Connects the running game to a remote debugger. Debug_InitRemoteInterface opens the server and
 * installs the network hooks; polling the server then leads through OnPacket to
 * ProcessDebugPacket, which answers into the reply buffer or changes the shared state in g_link.
 * The byte-code machine's hooks, VmPoll and VmPause, act on that state: a step command only stores
 * a kind, which releases Debug_PauseLoop and is tested by VmPoll as later instructions run.
 * Breakpoints are taken out of the code before the machine or the frame tick serves the debugger,
 * and put back afterwards. Console text takes a separate way through g_output, under its own lock.
 */
#include "Files/Debug/Debug_Link.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Console.h"
#include "Files/Debug/Debug_Breakpoints.h"
#include "Files/Debug/Debug_Requests.h"
#include "Files/Debug/Debug_State.h"
#include "Files/Debug/Debug_Wire.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Exec_VMDebug.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/IO/IO_Input.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Server.h"
#include "Files/Networking/Networking_Socket.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/FrameClock.h"
#include "Platform/MemoryManager.h"
#include "Platform/Profiler.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"
#include "Platform/Thread.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Read commands the dispatcher hands to Debug_AnswerReadCommand.
constexpr uint32_t COMMAND_STATUS = 1;
constexpr uint32_t COMMAND_STRUCTURE = 2;
constexpr uint32_t COMMAND_PAUSE = 3;
constexpr uint32_t COMMAND_RESUME = 4;
constexpr uint32_t COMMAND_STEP = 6;
constexpr uint32_t COMMAND_BREAKPOINTS = 8;
constexpr uint32_t COMMAND_RESTART = 13;
constexpr uint32_t COMMAND_PICKED = 14;
constexpr uint32_t COMMAND_BATCH = 18;
// Most breakpoint records one command 8 carries (the table holds 255).
constexpr uint32_t BREAKPOINT_RECORDS_MAX = 4096;
// Instructions the machine runs between two passes of the server.
constexpr uint32_t VM_POLL_INTERVAL = 4096;

struct LinkState
{
    std::unique_ptr<ServerRecord> server;
    bool connected = false;
    // -1 is no step, 0 into, 1 over, 2 out. Debug_PauseLoop leaves as soon as this is 0 or more,
    // so it has to be cleared before the game is held again.
    int32_t stepKind = -1;
    int32_t currentLine = -1;
    int32_t pickedInstance = -1;
    // The left mouse button as the last pick saw it.
    bool pickButtonDown = false;
    // A copy of the caller's text. Debug_ErrorText hands out a pointer into it, which must not be
    // kept past the end of Debug_PauseLoop, where the string is cleared.
    std::string errorText;
    bool holdingError = false;
    // Sums BuiltinRunState.lastFrameRate, one value per frame that is not held, so these are rates
    // and not durations.
    double frameTimeSum = 0.0;
    int32_t frameCount = 0;
    // Where a step started: the block, its line, the call depth.
    const VMBuffer* stepBlock = nullptr;
    int32_t stepLine = -1;
    int32_t stepDepth = 0;
    // The context the machine stopped in (only while it is stopped).
    VmContext* context = nullptr;
    // A breakpoint left out of the code while the instruction under it runs.
    bool repatch = false;
    // May wrap around: 2^32 is a multiple of VM_POLL_INTERVAL, so the spacing of the passes stays
    // even.
    uint32_t pollCount = 0;
    // The ping: its socket-table id, whether it is on, the last ping time.
    int32_t pingSocket = -1;
    bool pingActive = false;
    int64_t lastPing = 0;
    bool pinged = false;
    std::unique_ptr<EngineThread> keepAlive;
    std::atomic<int32_t> keepAlivePasses{0};
};

LinkState g_link;

// Console lines collected for the debugger: guarded, since the keep-alive
// thread logs while the main thread may.
std::mutex g_outputLock;
// Each line is followed by a NUL, so the string has zeros inside and must be handled by its size,
// not as a C string.
std::string g_output;

void ServeOnePass()
{
    if (g_link.server != nullptr)
        g_link.server->Poll();
}

// Finds the debug entry for the offset and turns it into a line of the script's source. -1 means
// no context or no entry. Offsets without an entry therefore share the line -1, and a step through
// them sees a move only when the block or the call depth changes.
int32_t ContextLine(const VmContext* ctx, int32_t offset)
{
    if (ctx == nullptr)
        return -1;
    VmCodeNames names = VmCodeNamesOf(ctx, ctx->script);
    std::optional<VmDebugEntry> entry = DebugInfo_FindEntry(names.debugMap, offset);
    if (!entry)
        return -1;
    return DebugInfo_GetLine(&*entry, names.source);
}

// --- the byte-code machine's hooks -----------------------------------------

uint64_t BreakAddress(const VmContext* ctx)
{
    const CCode* code = Debug_CodeOfBlock(ctx->codeBlock);
    const uint64_t address = Debug_HandleOfCode(code, static_cast<uint32_t>(ctx->instructionOffset));
    // When no handle is found, all ones stands in for it as the address that VmPause asks to leave
    // out.
    return address != 0 ? address : ~0ull;
}

bool StepEnds(const VmContext* ctx)
{
    const bool moved =
        ctx->codeBlock != g_link.stepBlock || ContextLine(ctx, ctx->instructionOffset) != g_link.stepLine;
    switch (g_link.stepKind) {
    case 0: // into
        return moved;
    case 1: // over
        return ctx->callDepth < g_link.stepDepth || (ctx->callDepth == g_link.stepDepth && moved);
    default: // out
        return ctx->callDepth < g_link.stepDepth || ctx->codeBlock != g_link.stepBlock;
    }
}

// Kept apart from currentLine, which Debug_SetPaused sets back to -1 on resuming, so the last stop
// can still be asked for afterwards.
std::atomic<int32_t> g_lastStopLine{-1};

// Blocks until the debugger lets go. The context is published first, because Step reads the block,
// line and depth to start from out of it while the hold lasts. It is borrowed, so it is forgotten
// once the machine runs on. Callers take the breakpoints out before this and put them back after
// it.
void HoldAt(VmContext* ctx)
{
    g_link.context = ctx;
    g_link.currentLine = ContextLine(ctx, ctx->instructionOffset);
    g_lastStopLine = g_link.currentLine;
    Debug_PauseLoop(nullptr);
    g_link.context = nullptr;
}

void VmPoll(VmContext* ctx)
{
    // Puts back the break word that VmPause left out, so that a loop coming round to the same
    // instruction stops there again.
    if (g_link.repatch) {
        g_link.repatch = false;
        VM_PatchBreakpoints();
    }
    // Passes come at polls 4096, 8192 and so on, so a script that runs long within one frame does
    // not cut the debugger off. Commands handled in the pass find the code without break words in
    // it.
    if (++g_link.pollCount % VM_POLL_INTERVAL == 0) {
        VM_UnpatchBreakpoints();
        ServeOnePass();
        VM_PatchBreakpoints();
    }
    if (g_link.stepKind >= 0 && StepEnds(ctx)) {
        // Cleared before the hold: Debug_PauseLoop would otherwise take the finished step for a
        // new one and return at once.
        g_link.stepKind = -1;
        VM_UnpatchBreakpoints();
        HoldAt(ctx);
        VM_PatchBreakpoints();
    }
}

bool VmPause(VmContext* ctx)
{
    const uint64_t address = BreakAddress(ctx);
    VM_UnpatchBreakpoints();
    // A breakpoint met on the way ends a pending step. Left set, the kind would release the hold
    // below immediately.
    g_link.stepKind = -1;
    HoldAt(ctx);
    // The instruction under the breakpoint runs now; its break word goes
    // back before the next one.
    VM_PatchBreakpointsExcept(address);
    g_link.repatch = true;
    return true;
}

// --- the consoles' and the error dialog's hooks ------------------------------

bool ConnectedHook()
{
    return g_link.connected;
}

// The loop's answer can be dropped here: a step ordered while the error shows stays in stepKind,
// where VmPoll finds it.
void ErrorPauseHook(const char* errorText)
{
    Debug_PauseLoop(errorText);
}

// --- the server's hooks ----------------------------------------------------

void OnConnected(qrSocket*)
{
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
}

// Undoes what the debugger left behind. Without it the pause flag and the breakpoints would
// outlast the connection, with nobody there to lift them.
void OnDisconnected(qrSocket*)
{
    VM_ClearAllBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}

void OnPacket(qrSocket* socket, const uint8_t* bytes, int32_t size)
{
    DebugLink link;
    link.socket = socket;
    link.reply = socket->debuggerReplyBuffer;
    // Without a reply buffer there is nowhere to build an answer, so the packet is dropped before
    // it is parsed.
    if (link.reply == nullptr)
        return;
    ProcessDebugPacket(link, bytes, size);
}

// Set on the keep-alive thread: the device belongs to the main thread.
thread_local bool t_keepAliveThread = false;

// Serves before it looks at the quit request, so at least one pass is made even when the stop
// comes at once. A stop may have to wait for a running pass and one sleep.
int KeepAliveThread(EngineThread* thread)
{
    t_keepAliveThread = true;
    for (;;) {
        ServeOnePass();
        g_link.keepAlivePasses.fetch_add(1);
        if (thread->QuitRequested())
            return 0;
        EngineThread::Sleep(DEBUG_KEEPALIVE_MILLISECONDS);
    }
}

// --- commands ----------------------------------------------------------------

void BeginAnswer(DebugWriter& out, uint32_t command)
{
    // Rewinds the shared buffer, so the position at the end is the size of this answer alone.
    out.Buffer()->Seek(BUFFER_SEEK_START, 0);
    out.U32(DEBUG_LINK_MAGIC);
    // Holds the place of the length, which is known only when FinishAnswer runs.
    out.U32(0);
    out.U32(command);
}

// The length word sits at offset 4, after the magic, and counts the header too. The answer to
// command 14 has 12 bytes of header and one 4-byte id, so 16 is patched in.
void FinishAnswer(const DebugLink& link, DebugWriter& out)
{
    const int32_t size = out.Position();
    out.PatchU32(4, static_cast<uint32_t>(size));
    link.Send(link.reply->GetData(), size);
}

// A single read command is answered directly. A batch carries a count and then command words, each
// followed by its own data; its answer is the number done, then each command word with its result.
// If 5 are announced but the packet ends after 2, the number patched in is 2.
void AnswerReadCommand(const DebugLink& link, uint32_t command, DebugReader& in)
{
    DebugWriter out(link.reply);
    BeginAnswer(out, command);
    if (command == COMMAND_BATCH) {
        int32_t count = 0;
        in.S32(&count);
        if (count < 0)
            count = 0;
        const int32_t countAt = out.Placeholder();
        int32_t done = 0;
        // Each entry needs its command word: a count past what arrived ends
        // at the packet's end.
        while (done < count && in.Remaining() >= 4) {
            int32_t readCommand = 0;
            in.S32(&readCommand);
            out.S32(readCommand);
            Debug_ReadCommand(readCommand, in, out);
            // Counted before the failure test, because the command word and whatever the entry
            // wrote are already in the answer.
            done++;
            if (in.Failed())
                break;
        }
        out.PatchU32(countAt, static_cast<uint32_t>(done));
    } else {
        Debug_ReadCommand(static_cast<int32_t>(command), in, out);
    }
    // The failure is only logged; the answer still goes out with what was written.
    if (in.Failed())
        DebugConsole->Output("Debug_ReadCommand: command %u runs past the end of its packet\n", command);
    FinishAnswer(link, out);
}

// Records are 12 bytes, a 64-bit address and a 32-bit flag, where 0 clears and any other value
// sets. They take effect as they are read, so a packet that ends early keeps the changes made
// before the cut.
void SetBreakpoints(DebugReader& in)
{
    uint32_t count = 0;
    if (!in.U32(&count))
        return;
    if (count > BREAKPOINT_RECORDS_MAX)
        count = BREAKPOINT_RECORDS_MAX;
    for (uint32_t index = 0; index < count; index++) {
        uint64_t address = 0;
        uint32_t flag = 0;
        if (!in.U64(&address) || !in.U32(&flag))
            return;
        // A refused set is logged only if the address has no breakpoint, so setting one a second
        // time stays quiet.
        if (flag == 0) {
            VM_ClearBreakpoint(address);
        } else if (!VM_SetBreakpoint(address) && !VM_HasBreakpoint(address)) {
            DebugConsole->Output("Debugger: breakpoint at 0x%016llx refused\n",
                                 static_cast<unsigned long long>(address));
        }
    }
}

// Notes where the step begins and lets the game run; StepEnds compares against these values later.
void Step(int32_t kind)
{
    VmContext* ctx = g_link.context;
    if (ctx != nullptr) {
        g_link.currentLine = ContextLine(ctx, ctx->instructionOffset);
        g_link.stepBlock = ctx->codeBlock;
        g_link.stepLine = g_link.currentLine;
        g_link.stepDepth = ctx->callDepth;
    } else {
        // With no stopped context there is no start to compare with. The null block differs from
        // any real one, so into and out end at the first instruction tested, while over waits for
        // call depth 0.
        g_link.stepBlock = nullptr;
        g_link.stepLine = -1;
        g_link.stepDepth = 0;
        g_link.currentLine = -1;
    }
    // Set directly, since Debug_SetPaused would also wipe the context and the line stored above.
    MainLoop.DebuggerPaused = false;
    g_link.stepKind = kind;
}

} // namespace

// The socket takes precedence over the sink, and with neither the bytes are dropped. A short write
// is logged, not tried again.
void DebugLink::Send(const uint8_t* bytes, int32_t size) const
{
    if (socket != nullptr) {
        if (socket->Write(bytes, size) < size)
            DebugConsole->Output("send error\n");
    } else if (sink != nullptr) {
        sink(bytes, size);
    }
}

namespace {

// The ping goes to 127.0.0.1 only, from a UDP socket of the socket table.
void OpenPing()
{
    // A port outside 1 to 65535 leaves the ping off without a message.
    const int32_t port = Debug.DebuggerSettings.pingPort;
    if (port <= 0 || port > 65535)
        return;
    const int32_t id = SocketTable_Allocate();
    if (id < 0) {
        DebugConsole->Output("Debugger: no socket for the ping\n");
        return;
    }
    auto* socket = new qrSocket(SOCKET_TYPE_UDP);
    socket->id = id;
    // The table slot keeps the pointer. From here on only the id is held, and
    // DebuggerDestroyIPSocket destroys the socket through it.
    SocketTable_Slot(id)->socket = socket;
    socket->CreateHandle();
    socket->Bind(0, true);
    g_link.pingSocket = id;
    g_link.pingActive = true;
    g_link.pinged = false;
}

} // namespace

void PingIP()
{
    if (!g_link.pingActive)
        return;
    const int64_t now = Debug_Now();
    // The flag lets the first ping go at once, whatever the clock says. After a ping at 1,000,000
    // microseconds, a tick at 1,400,000 returns here and one at 1,500,000 sends.
    if (g_link.pinged && now - g_link.lastPing < DEBUG_PING_INTERVAL_MICROSECONDS)
        return;
    // Stamped before sending, so a ping that fails also waits out the interval.
    g_link.lastPing = now;
    g_link.pinged = true;
    const int32_t port = Debug.DebuggerSettings.pingPort;
    OutputConsole->Output("PingIP %s Port:%d\n", "127.0.0.1", port);
    qrSocket* socket = SocketTable_GetSocket(g_link.pingSocket);
    if (socket == nullptr)
        return;
    const int32_t sent =
        socket->SendTo("127.0.0.1", port, DEBUG_PING_TEXT, static_cast<int32_t>(std::strlen(DEBUG_PING_TEXT)), true);
    DebugConsole->Output("---sent= %d\n", sent);
}

void DebuggerDestroyIPSocket()
{
    if (g_link.pingSocket >= 0) {
        OutputConsole->Output("DebuggerDestroyIPSocket %d\n", g_link.pingSocket);
        Network_Destroy(g_link.pingSocket);
        g_link.pingSocket = -1;
    }
    g_link.pingActive = false;
}

int32_t Debug_PingSocket()
{
    return g_link.pingSocket;
}

bool Debug_PingActive()
{
    return g_link.pingActive;
}

bool Debug_InitRemoteInterface()
{
    // Disabled or already open both count as success, so a repeated call changes nothing.
    if (!Debug.DebuggerSettings.enabled || g_link.server != nullptr)
        return true;
    auto server = std::make_unique<ServerRecord>(false);
    if (server->Start(SOCKET_TYPE_TCP, Debug.DebuggerSettings.port, 1, true) < 0) {
        DebugConsole->Output("Debugger: cannot open the debugger server on 127.0.0.1 port %d\n",
                             Debug.DebuggerSettings.port);
        return false;
    }
    // Installed before the server is stored in g_link: ServeOnePass polls only a stored server, so
    // no pass runs without the hooks.
    NetworkDebuggerHooks.connected = OnConnected;
    NetworkDebuggerHooks.disconnected = OnDisconnected;
    NetworkDebuggerHooks.packet = OnPacket;
    g_link.server = std::move(server);
    DebugConsole->Output("Debugger: listening on 127.0.0.1 port %d\n", Debug_ServerPort());
    OpenPing();
    return true;
}

void Debug_ShutdownRemoteInterface()
{
    // Comes first because the keep-alive thread polls the server; it must have ended before the
    // server is destroyed.
    Debug_StopKeepAlive();
    DebuggerDestroyIPSocket();
    if (g_link.server != nullptr) {
        g_link.server->Close();
        g_link.server.reset();
    }
    // Skipped when closing the server has already run OnDisconnected. Otherwise the same clean-up
    // is done here, before the hooks are reset.
    if (g_link.connected) {
        VM_ClearAllBreakpoints();
        Debug_SetPaused(false);
        Debug_SetConnected(false);
    }
    NetworkDebuggerHooks = NetworkDebuggerHooksRecord();
    g_link.stepKind = -1;
    g_link.pickedInstance = -1;
    g_link.pickButtonDown = false;
    g_link.frameTimeSum = 0.0;
    g_link.frameCount = 0;
    std::lock_guard<std::mutex> guard(g_outputLock);
    g_output.clear();
}

int32_t Debug_ServerPort()
{
    if (g_link.server == nullptr || g_link.server->ListeningSocket() == nullptr)
        return -1;
    return NetHost_LocalPort(g_link.server->ListeningSocket()->handle);
}

bool Debug_IsConnected()
{
    return g_link.connected;
}

void Debug_SetConnected(bool connected)
{
    g_link.connected = connected;
    OutputConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (connected) {
        VmDebugHooks.poll = VmPoll;
        VmDebugHooks.pause = VmPause;
        DebuggerHooks.connected = ConnectedHook;
        DebuggerHooks.pauseLoop = ErrorPauseHook;
        ConsoleForward = Debug_AppendOutput;
    } else {
        VmDebugHooks.poll = NullVmDebug_Poll;
        VmDebugHooks.pause = NullVmDebug_Pause;
        DebuggerHooks = DebuggerHooksRecord{};
        ConsoleForward = Console_NoForward;
        // A step or a break word still waiting must not carry over into the next debugger's
        // session.
        g_link.repatch = false;
        g_link.stepKind = -1;
        MainLoop.FrameSyncOn = true;
        Profiler.SetEnabled(false);
    }
}

void Debug_SetPaused(bool paused)
{
    Profiler.SetPaused(paused);
    MainLoop.DebuggerPaused = paused;
    g_link.currentLine = -1;
    g_link.context = nullptr;
}

bool Debug_IsPaused()
{
    return MainLoop.DebuggerPaused;
}

void Debug_AppendOutput(const char* text)
{
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    std::lock_guard<std::mutex> guard(g_outputLock);
    // The NUL counts too: into an empty store 32,765 characters fit and 32,766 do not. A line that
    // does not fit is dropped whole, and a shorter one after it may still get in.
    if (g_output.size() + length + 1 > static_cast<size_t>(DEBUG_OUTPUT_MAX_TEXT))
        return;
    g_output.append(text, length);
    g_output.push_back('\0');
}

int32_t Debug_OutputLength()
{
    std::lock_guard<std::mutex> guard(g_outputLock);
    return static_cast<int32_t>(g_output.size());
}

void Debug_TakeOutput(DebugWriter& out)
{
    std::string text;
    {
        std::lock_guard<std::mutex> guard(g_outputLock);
        // Swapping empties the store and keeps the lock short; the writing below happens outside
        // it, so other threads can go on logging.
        text.swap(g_output);
    }
    // The length includes one closing NUL besides those between lines. A single line "ab" is held
    // as 3 bytes and announced as 4; an empty store gives length 1 and one NUL.
    out.U32(static_cast<uint32_t>(text.size() + 1));
    out.Raw(text.data(), static_cast<int32_t>(text.size()));
    out.Raw("", 1);
}

// Averages since the last call and starts over, so two readers would take frames from each other.
// The result is cut, not rounded: rates of 59, 60 and 60 give 59. No frames give 0.
int32_t Debug_TakeAverageFps()
{
    const int32_t average = g_link.frameCount > 0 ? static_cast<int32_t>(g_link.frameTimeSum / g_link.frameCount) : 0;
    g_link.frameTimeSum = 0.0;
    g_link.frameCount = 0;
    return average;
}

const char* Debug_ErrorText()
{
    return g_link.holdingError ? g_link.errorText.c_str() : "";
}

int64_t Debug_OwnBytes()
{
    // Adds up fixed capacities, not the bytes in use, so the result changes only with the
    // connection.
    int64_t bytes = DEBUG_OUTPUT_CAPACITY;
    if (g_link.connected)
        bytes += SERVER_DEBUGGER_BUFFER_SIZE + SOCKET_ACCEPTED_RECEIVE_CAPACITY;
    return bytes;
}

bool Debug_OnKeepAliveThread()
{
    return t_keepAliveThread;
}

VmContext* Debug_CurrentContext()
{
    return g_link.context;
}

int32_t Debug_CurrentLine()
{
    return g_link.currentLine;
}

void Debug_Tick()
{
    if (g_link.server == nullptr)
        return;
    VM_UnpatchBreakpoints();
    ServeOnePass();
    VM_PatchBreakpoints();
    PingIP();
    if (MainLoop.DebuggerPaused) {
        Debug_PickInstance();
        if (MainLoop.DebuggerPaused)
            return;
    }
    // Reached only by frames that are not held, so a pause does not distort the average.
    g_link.frameTimeSum += BuiltinRunState.lastFrameRate;
    g_link.frameCount++;
}

void Debug_PickInstance()
{
    // While the game is held no step takes the window's input into the
    // live copy: the button and the pointer are read where the window
    // writes them.
    const bool down = PendingInput.buttonHeld[0][0] != 0;
    const bool changed = down != g_link.pickButtonDown;
    // Stored before the test below, so a button kept down picks once and must be released before
    // it picks again.
    g_link.pickButtonDown = down;
    if (!changed || !down)
        return;
    // Forgotten before the search, so a press on an empty spot clears the earlier pick.
    g_link.pickedInstance = -1;
    if (CurrentRoom == nullptr)
        return;
    int32_t roomX = 0, roomY = 0;
    Window_PointToRoom(PendingInput.mouseX[0], PendingInput.mouseY[0], roomX, roomY);
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
        if (instance->markedForDeletion || instance->deactivated)
            continue;
        if (instance->CollisionPoint(static_cast<float>(roomX), static_cast<float>(roomY), true)) {
            g_link.pickedInstance = instance->id;
            return;
        }
    }
}

int32_t Debug_PauseLoop(const char* errorText)
{
    // With no server nothing could release the hold, so it does not begin.
    if (g_link.server == nullptr)
        return 0;
    if (errorText != nullptr) {
        g_link.errorText = errorText;
        g_link.holdingError = true;
    }
    MainLoop.DebuggerPaused = true;
    int32_t answer = 0;
    // With an error text the loop goes on even after RunFlag has dropped; only a step, a resume or
    // a lost connection ends it then.
    while (MainLoop.RunFlag || errorText != nullptr) {
        Debug_PickInstance();
        ProcessMessages();
        ServeOnePass();
        // The kind is left set on purpose: VmPoll still needs it to find the end of the step.
        if (g_link.stepKind >= 0) {
            answer = 1;
            break;
        }
        if (!MainLoop.DebuggerPaused || !g_link.connected)
            break;
        EngineThread::Sleep(1);
    }
    // Once the debugger is gone nobody could resume the game, so the pause is lifted here.
    if (!g_link.connected)
        MainLoop.DebuggerPaused = false;
    g_link.holdingError = false;
    g_link.errorText.clear();
    return answer;
}

void Debug_StartKeepAlive()
{
    // Done before the check below, so the profiler pauses even when the thread already runs or
    // cannot start. Debug_StopKeepAlive reverses it in the same unconditional way.
    Profiler.SetPaused(true);
    if (g_link.keepAlive != nullptr)
        return;
    g_link.keepAlivePasses.store(0);
    auto thread = std::make_unique<EngineThread>();
    if (!thread->Start(KeepAliveThread, nullptr)) {
        DebugConsole->Output("Debugger: the keep-alive thread could not start (%d)\n", thread->LastError());
        return;
    }
    g_link.keepAlive = std::move(thread);
}

void Debug_StopKeepAlive()
{
    Profiler.SetPaused(false);
    if (g_link.keepAlive == nullptr)
        return;
    g_link.keepAlive->RequestQuit();
    // The thread reads its quit request from this object, so it must have left before the object
    // is destroyed.
    g_link.keepAlive->WaitForExit();
    g_link.keepAlive.reset();
}

int32_t Debug_KeepAlivePasses()
{
    return g_link.keepAlivePasses.load();
}

int32_t Debug_LastStopLine()
{
    return g_lastStopLine.load();
}

int32_t Debug_StepKind()
{
    return g_link.stepKind;
}

int32_t Debug_PickedInstance()
{
    return g_link.pickedInstance;
}

void ProcessDebugPacket(const DebugLink& link, const uint8_t* packet, int32_t size)
{
    if (link.reply == nullptr || packet == nullptr)
        return;
    DebugReader header(packet, size);
    uint32_t magic = 0;
    uint32_t word = 0;
    uint32_t length = 0;
    uint32_t command = 0;
    header.U32(&magic);
    header.U32(&word);
    header.U32(&length);
    header.U32(&command);
    // One check covers the four reads above. The length word counts the whole packet: 16 bytes of
    // header and 4 of data must say 20.
    if (header.Failed() || magic != DEBUG_LINK_MAGIC || word != DEBUG_LINK_HEADER_WORD ||
        length != static_cast<uint32_t>(size)) {
        DebugConsole->Output("Debugger: malformed packet of %d bytes refused\n", size);
        return;
    }
    // The check above ensures at least 16 bytes arrived, so the size left for the data cannot be
    // negative.
    DebugReader in(packet + DEBUG_LINK_HEADER_SIZE, size - DEBUG_LINK_HEADER_SIZE);
    switch (command) {
    case COMMAND_STATUS:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
    case COMMAND_BATCH:
        AnswerReadCommand(link, command, in);
        break;
    case COMMAND_STRUCTURE:
        Debug_SendGameStructure(link);
        break;
    // Only marks the game as paused; the hold itself is up to the code that reads the flag. With
    // the context dropped, a step that follows starts from no known place.
    case COMMAND_PAUSE:
        Profiler.SetPaused(true);
        g_link.context = nullptr;
        MainLoop.DebuggerPaused = true;
        g_link.currentLine = -1;
        break;
    case COMMAND_RESUME:
        Debug_SetPaused(false);
        break;
    case COMMAND_STEP: {
        uint32_t kind = 0;
        // The limit matches the three kinds StepEnds tells apart. A missing or larger kind leaves
        // the game's state as it was.
        if (in.U32(&kind) && kind <= 2)
            Step(static_cast<int32_t>(kind));
        else
            DebugConsole->Output("Debugger: step refused\n");
        break;
    }
    case COMMAND_BREAKPOINTS:
        SetBreakpoints(in);
        break;
    case COMMAND_RESTART:
        // Only leaves a request in the main loop's state; the restart does not happen inside the
        // packet handler.
        MainLoop.PendingRoom = PENDING_ROOM_RESTART;
        break;
    case COMMAND_PICKED: {
        DebugWriter out(link.reply);
        BeginAnswer(out, COMMAND_PICKED);
        out.S32(g_link.pickedInstance);
        FinishAnswer(link, out);
        break;
    }
    default:
        OutputConsole->Output("ProcessDebugPacket called with unknown command %d\n", static_cast<int32_t>(command));
        break;
    }
}
