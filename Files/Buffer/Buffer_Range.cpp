// Range operations: the copy engine, copies in and out, fill and the raw
// byte routines.
#include "Files/Buffer/Buffer_Class.h"

#include "Files/Buffer/Buffer_Internal.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Gap bytes a fill sets to 0 (a gap is shorter than the largest alignment).
constexpr uint8_t ZERO_BYTES[BUFFER_MAX_ALIGNMENT] = {};

int64_t PositiveModulo(int64_t value, int64_t divisor)
{
    int64_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

int64_t RoundUp(int64_t value, int64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// A copy after its source range has been settled.
struct CopyPlan
{
    int64_t sourceOffset = 0;
    int64_t size = 0;
    int64_t destinationOffset = 0;
    bool sourceWraps = false;
};

// Settles the source side: a wrapping source starts at its offset modulo
// its length and stops wrapping when the range fits; any other source is
// clamped and clipped.
CopyPlan PlanSource(int32_t sourceLength, int32_t sourceOffset, int32_t size, bool sourceWraps)
{
    CopyPlan plan;
    plan.size = size < 0 ? sourceLength : size;
    if (sourceWraps) {
        plan.sourceOffset = PositiveModulo(sourceOffset, sourceLength);
        plan.sourceWraps = plan.sourceOffset + plan.size > sourceLength;
    } else {
        plan.sourceOffset = std::clamp<int64_t>(sourceOffset, 0, sourceLength - 1);
        plan.size = std::min(plan.size, sourceLength - plan.sourceOffset);
    }
    return plan;
}

// Settles the destination side of a copy that may not grow it. False when
// nothing can be copied.
bool PlanDestination(int64_t destinationLength, int32_t destinationOffset, bool destinationWraps, CopyPlan* plan)
{
    if (destinationLength <= 0)
        return false;
    if (destinationWraps) {
        plan->destinationOffset = PositiveModulo(destinationOffset, destinationLength);
        return true;
    }
    plan->destinationOffset = std::max(destinationOffset, 0);
    if (plan->destinationOffset >= destinationLength)
        return false;
    plan->size = std::min(plan->size, destinationLength - plan->destinationOffset);
    return true;
}

// Copies a settled plan in pieces bounded by the ends that wrap. Answers the
// destination offset after the last byte; `coveredEnd` receives the
// furthest destination byte written (exclusive).
int64_t CopyPieces(uint8_t* destination, int64_t destinationLength, const uint8_t* source, int64_t sourceLength,
                   CopyPlan plan, bool destinationWraps, int64_t* coveredEnd)
{
    int64_t to = plan.destinationOffset;
    int64_t from = plan.sourceOffset;
    int64_t size = plan.size;
    *coveredEnd = to;
    if (destinationWraps && size > destinationLength) {
        // Only the last round over the destination survives, so the earlier
        // ones are skipped: a long copy into a small wrap buffer stays cheap.
        int64_t skipped = size - destinationLength;
        to = (to + skipped) % destinationLength;
        from = plan.sourceWraps ? (from + skipped) % sourceLength : from + skipped;
        size = destinationLength;
        *coveredEnd = destinationLength;
    }
    while (size > 0) {
        int64_t piece = size;
        if (destinationWraps)
            piece = std::min(piece, destinationLength - to);
        if (plan.sourceWraps)
            piece = std::min(piece, sourceLength - from);
        std::memmove(destination + to, source + from, static_cast<size_t>(piece));
        size -= piece;
        to += piece;
        from += piece;
        *coveredEnd = std::max(*coveredEnd, to);
        if (destinationWraps && to == destinationLength)
            to = 0;
        if (plan.sourceWraps && from == sourceLength)
            from = 0;
    }
    return to;
}

} // namespace

int32_t CopyToBuffer(IBuffer* destination, const void* source, int32_t sourceLength, int32_t sourceOffset, int32_t size,
                     int32_t destinationOffset, bool growAllowed, bool destinationWraps, bool sourceWraps)
{
    if (destination == nullptr || source == nullptr || sourceLength <= 0)
        return -1;
    CopyPlan plan = PlanSource(sourceLength, sourceOffset, size, sourceWraps);
    if (growAllowed) {
        plan.destinationOffset = std::max(destinationOffset, 0);
        int64_t end = plan.destinationOffset + plan.size;
        if (end > BUFFER_MAX_SIZE) {
            if (plan.destinationOffset >= BUFFER_MAX_SIZE)
                return -1;
            plan.size = BUFFER_MAX_SIZE - plan.destinationOffset;
            end = BUFFER_MAX_SIZE;
        }
        if (end > destination->m_size && !destination->Resize(static_cast<int32_t>(end)))
            return -1;
        // It fits now, so the destination never wraps.
        destinationWraps = false;
    } else if (!PlanDestination(destination->m_size, destinationOffset, destinationWraps, &plan)) {
        return -1;
    }
    int64_t coveredEnd = 0;
    int64_t after = CopyPieces(destination->m_data, destination->m_size, static_cast<const uint8_t*>(source),
                               sourceLength, plan, destinationWraps, &coveredEnd);
    destination->CoverWritten(coveredEnd);
    return static_cast<int32_t>(after);
}

int32_t CopyWrapped(void* destination, int32_t destinationLength, const void* source, int32_t sourceLength,
                    int32_t sourceOffset, int32_t size, int32_t destinationOffset, bool destinationWraps,
                    bool sourceWraps)
{
    if (destination == nullptr || source == nullptr || sourceLength <= 0)
        return -1;
    CopyPlan plan = PlanSource(sourceLength, sourceOffset, size, sourceWraps);
    if (!PlanDestination(destinationLength, destinationOffset, destinationWraps, &plan))
        return -1;
    int64_t coveredEnd = 0;
    return static_cast<int32_t>(CopyPieces(static_cast<uint8_t*>(destination), destinationLength,
                                           static_cast<const uint8_t*>(source), sourceLength, plan, destinationWraps,
                                           &coveredEnd));
}

void IBuffer::Copy(int32_t offset, int32_t size, IBuffer* destination, int32_t destinationOffset)
{
    if (destination == nullptr)
        return;
    bool growAllowed = destination->m_type == BUFFER_GROW || destination->m_size == 0;
    bool destinationWraps = destination->m_type == BUFFER_WRAP;
    bool sourceWraps = m_type == BUFFER_WRAP;
    if (destination != this) {
        CopyToBuffer(destination, m_data, m_size, offset, size, destinationOffset, growAllowed, destinationWraps,
                     sourceWraps);
        return;
    }
    // Into itself: growing would free the source under the copy, and pieces
    // that go round would read bytes already overwritten, so we copy from a
    // snapshot.
    auto* snapshot = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(m_size)));
    if (snapshot != nullptr)
        std::memcpy(snapshot, m_data, static_cast<size_t>(m_size));
    CopyToBuffer(this, snapshot, m_size, offset, size, destinationOffset, growAllowed, destinationWraps, sourceWraps);
    FreeMemory(snapshot);
}

uint8_t* IBuffer::CopyOut(int32_t offset, int32_t size, int32_t* length) const
{
    int32_t start = 0;
    Buffer_ClampRange(m_size, offset, size, &start, length);
    if (*length <= 0)
        return nullptr;
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(*length)));
    std::memcpy(copy, m_data + start, static_cast<size_t>(*length));
    return copy;
}

int32_t IBuffer::WriteFrom(const void* memory, int32_t length, int32_t sourceOffset, int32_t size, int32_t offset)
{
    return CopyToBuffer(this, memory, length, sourceOffset, size, offset, m_type == BUFFER_GROW || m_size == 0,
                        m_type == BUFFER_WRAP, false);
}

void IBuffer::Fill(int32_t offset, int32_t size, int32_t type, const ScriptValue& value)
{
    BufferElementBytes element;
    if (type == BUFFER_U64 || !Buffer_EncodeElement(type, value, &element))
        return;
    // An empty text places nothing and would never move the walk on.
    if (element.length == 0 || m_size <= 0)
        return;

    // Offsets run on past the end of a wrap buffer; bytes land modulo its size.
    int64_t start = std::max(offset, 0);
    int64_t region = size < 0 ? m_size : size;
    if (IsWrap()) {
        start %= m_size;
    } else {
        if (offset < 0 || offset >= m_size)
            return;
        region = std::min<int64_t>(region, m_size - start);
    }
    const int64_t end = start + region;
    const int64_t stride = RoundUp(element.length, m_alignment);
    int64_t at = start;
    int64_t written = start; // end of the furthest byte written, in running offsets
    bool skipped = false;
    while (at < end) {
        int64_t next = std::min(RoundUp(at, m_alignment), end);
        if (next > at) {
            PutBytes(IsWrap() ? at % m_size : at, ZERO_BYTES, next - at, false);
            written = next;
        }
        at = next;
        if (end - at < element.length)
            break;
        if (IsWrap() && !skipped) {
            // From the first element on, the bytes repeat every `stride` and
            // land on the same places every lcm(stride, size): whole periods
            // in the middle of a long fill change nothing, so we skip them
            // and a fill round a small buffer stays cheap.
            skipped = true;
            int64_t period = std::lcm(stride, static_cast<int64_t>(m_size));
            if (end - at > 2 * period)
                at += ((end - at) / period - 1) * period;
        }
        PutBytes(IsWrap() ? at % m_size : at, element.data, element.length, false);
        at += element.length;
        written = at;
    }
    // In a wrap buffer a walk that passed the end has written up to it.
    CoverWritten(written);
}

// ---------------------------------------------------------------------------
// Raw bytes
// ---------------------------------------------------------------------------

int32_t IBuffer::WriteRaw(const void* source, int32_t elementSize, int32_t count)
{
    int64_t bytes = static_cast<int64_t>(elementSize) * count;
    if (bytes <= 0 || source == nullptr)
        return 0;
    bytes = std::min<int64_t>(bytes, INT32_MAX);
    int64_t position = std::max(m_position, 0);
    const auto* from = static_cast<const uint8_t*>(source);

    if (m_type == BUFFER_GROW) {
        int64_t end = std::min<int64_t>(position + bytes, BUFFER_MAX_SIZE);
        if (end > m_size && !Resize(static_cast<int32_t>(end)))
            return 0;
        bytes = std::max<int64_t>(end - position, 0);
    } else if (IsWrap()) {
        int64_t start = position % m_size;
        int64_t after = PutBytes(start, from, bytes, true);
        CoverWritten(start + bytes);
        if (after == m_size) {
            after = 0;
            m_wrapPhase = (m_wrapPhase + m_size) % m_alignment;
        }
        m_position = static_cast<int32_t>(after);
        return static_cast<int32_t>(bytes);
    } else {
        bytes = std::min<int64_t>(bytes, m_size - position);
    }
    if (bytes <= 0)
        return 0;
    std::memcpy(m_data + position, from, static_cast<size_t>(bytes));
    m_position = static_cast<int32_t>(position + bytes);
    CoverWritten(position + bytes);
    return static_cast<int32_t>(bytes);
}

int32_t IBuffer::ReadRaw(void* destination, int32_t elementSize, int32_t count)
{
    int64_t bytes = static_cast<int64_t>(elementSize) * count;
    if (bytes <= 0 || destination == nullptr)
        return 0;
    bytes = std::min<int64_t>(bytes, INT32_MAX);
    int64_t position = std::max(m_position, 0);
    auto* to = static_cast<uint8_t*>(destination);

    if (IsWrap()) {
        int64_t after = GetBytes(position % m_size, to, bytes, true);
        if (after == m_size) {
            after = 0;
            m_wrapPhase = (m_wrapPhase + m_size) % m_alignment;
        }
        m_position = static_cast<int32_t>(after);
        return static_cast<int32_t>(bytes);
    }
    bytes = std::min<int64_t>(bytes, m_size - position);
    if (bytes <= 0)
        return 0;
    std::memcpy(to, m_data + position, static_cast<size_t>(bytes));
    m_position = static_cast<int32_t>(position + bytes);
    return static_cast<int32_t>(bytes);
}

// ---------------------------------------------------------------------------
// Digest ranges
// ---------------------------------------------------------------------------

void Buffer_ForEachDigestPiece(const IBuffer& buffer, int32_t offset, int32_t size, BufferDigestSink sink,
                               void* context)
{
    int32_t bufferSize = buffer.GetSize();
    if (bufferSize <= 0)
        return;
    const uint8_t* data = buffer.GetData();
    if (buffer.GetType() != BUFFER_WRAP) {
        int32_t start = 0;
        int32_t length = 0;
        Buffer_ClampRange(bufferSize, offset, size, &start, &length);
        if (length > 0)
            sink(context, data + start, length);
        return;
    }
    int64_t remaining = size < 0 ? bufferSize : size;
    int64_t at = std::max(offset, 0) % bufferSize;
    while (remaining > 0) {
        auto piece = static_cast<int32_t>(std::min<int64_t>(remaining, bufferSize - at));
        sink(context, data + at, piece);
        remaining -= piece;
        at = 0;
    }
}
