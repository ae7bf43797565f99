// Seeded random runs of wrap buffers against a plain model that moves one
// byte at a time: every byte that reaches the end continues at offset 0
// and shifts the wrap phase by the size, and alignment counts from the
// bytes streamed through the buffer (position + phase). The buffer moves
// whole pieces and skips whole rounds, so any disagreement in bytes,
// position, phase, used size or answer is a fault in one of them.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Internal.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include "BufferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// What an operation answered: a code and the bytes of what it read.
struct ByteAnswer
{
    // 0 or one of the buffer's codes, such as BUFFER_BAD_TYPE.
    int32_t code = 0;
    bool isText = false;
    std::vector<uint8_t> bits; // a Real's 8 bytes, or a text's bytes

    // Reals are compared by their bytes, so 0.0 and -0.0 differ while two identical NaNs are
    // equal.
    bool operator==(const ByteAnswer&) const = default;
};

// GoogleTest prints a failed comparison through this. The bytes are widened to int, or they would
// come out as characters.
std::ostream& operator<<(std::ostream& out, const ByteAnswer& a)
{
    out << "{code " << a.code << (a.isText ? ", text" : ", real bytes");
    for (uint8_t byte : a.bits)
        out << ' ' << static_cast<int>(byte);
    return out << '}';
}

ByteAnswer RealByteAnswer(double real, int32_t code = 0)
{
    ByteAnswer answer;
    answer.code = code;
    answer.bits.resize(8);
    std::memcpy(answer.bits.data(), &real, 8);
    return answer;
}

// Takes over the value and releases it, so the text is copied out first. A null string gives the
// same answer as an empty one.
ByteAnswer ByteAnswerOf(int32_t code, ScriptValue* value)
{
    ByteAnswer answer;
    if (value->Kind() == VALUE_STRING) {
        answer.code = code;
        answer.isText = true;
        if (value->str != nullptr)
            answer.bits.assign(value->str, value->str + std::strlen(value->str));
    } else {
        answer = RealByteAnswer(value->real, code);
    }
    ReleaseValue(value);
    return answer;
}

bool IsText(int32_t type)
{
    return type == BUFFER_STRING || type == BUFFER_TEXT;
}

// The wrap buffer as the rules state it.
struct WrapModel
{
    // Never empty during a run: Size() is a divisor below, and the loops that go round would not
    // end with 0.
    std::vector<uint8_t> bytes;
    // May rest at Size() after a write or lie far beyond it after a seek from the start. Each
    // operation brings it back into range when it needs to.
    int64_t position = 0;
    // How far the rounds so far have shifted the alignment, kept below the alignment.
    int64_t phase = 0;
    int64_t used = 0;
    int64_t alignment = 1;

    int64_t Size() const { return static_cast<int64_t>(bytes.size()); }
    // Only raises the used size. An end past the buffer means the write went round, so the whole
    // buffer counts as used.
    void Cover(int64_t end) { used = std::max(used, std::min(end, Size())); }

    // Steps to the next byte, going round at the end.
    void Round(int64_t* at)
    {
        // Going round happens just before the next byte is needed, so an element that ends exactly
        // at the end leaves the position at Size(). With size 6 and alignment 4, the first round
        // makes the phase 6 % 4 = 2.
        if (*at == Size()) {
            *at = 0;
            phase = (phase + Size()) % alignment;
        }
    }

    void Align()
    {
        // With size 6, alignment 4, position 5 and phase 0, this steps to 8. The loop below brings
        // that to 2 with phase 2, and 2 + 2 is still a multiple of 4, because each round takes
        // from the position what it adds to the phase.
        while ((position + phase) % alignment != 0)
            position++;
        while (position >= Size()) {
            position -= Size();
            phase = (phase + Size()) % alignment;
        }
    }

    ByteAnswer Write(int32_t type, const ScriptValue& value)
    {
        // Comes before the type is checked, so even a refused write leaves the position aligned.
        Align();
        BufferElementBytes element;
        if (!Buffer_EncodeElement(type, value, &element))
            return RealByteAnswer(0, BUFFER_BAD_TYPE);
        int64_t start = position;
        for (int64_t i = 0; i < element.length; i++) {
            Round(&position);
            bytes[static_cast<size_t>(position++)] = element.data[i];
        }
        // The start is the aligned position, so the bytes skipped to reach it count as used.
        Cover(start + element.length);
        return RealByteAnswer(0);
    }

    ByteAnswer Read(int32_t type)
    {
        Align();
        if (IsText(type)) {
            ByteAnswer answer;
            answer.isText = true;
            // Texts stop at a zero byte or at the used size and do not go round the end, unlike
            // the numbers below.
            for (int64_t at = position; at < used && bytes[static_cast<size_t>(at)] != 0; at++)
                answer.bits.push_back(bytes[static_cast<size_t>(at)]);
            // Steps past the terminator, and takes the same extra step when the text ended at the
            // used size without one.
            position += static_cast<int64_t>(answer.bits.size()) + 1;
            return answer;
        }
        int32_t size = Buffer_TypeSize(type);
        if (size == 0)
            return RealByteAnswer(0, BUFFER_BAD_TYPE);
        uint8_t raw[8] = {};
        for (int32_t i = 0; i < size; i++) {
            Round(&position);
            raw[i] = bytes[static_cast<size_t>(position++)];
        }
        // Tested only after the loop, so a half float moves the position by its size even though
        // its value is refused.
        if (type == BUFFER_F16)
            return RealByteAnswer(0, BUFFER_BAD_TYPE);
        ScriptValue value = Buffer_DecodeNumber(type, raw);
        return RealByteAnswer(value.real);
    }

    ByteAnswer Peek(int64_t offset, int32_t type)
    {
        // Peek has no error code: a negative offset or a type it cannot read answers 0. The
        // position and phase are left alone.
        if (offset < 0 || type < BUFFER_U8 || type > BUFFER_BOOL || type == BUFFER_F16)
            return RealByteAnswer(0);
        uint8_t raw[8] = {};
        // Each byte takes its own modulo, so a value may lie across the end and the offset may be
        // several rounds on.
        for (int32_t i = 0; i < Buffer_TypeSize(type); i++)
            raw[i] = bytes[static_cast<size_t>((offset + i) % Size())];
        return RealByteAnswer(Buffer_DecodeNumber(type, raw).real);
    }

    void Poke(int64_t offset, int32_t type, const ScriptValue& value)
    {
        BufferElementBytes element;
        // BUFFER_U64 is turned down here, whereas Write leaves that decision to the encoder.
        if (offset < 0 || type == BUFFER_U64 || !Buffer_EncodeElement(type, value, &element))
            return;
        // Reduced first, so that the end passed to Cover is measured from where the bytes really
        // begin.
        int64_t start = offset % Size();
        for (int64_t i = 0; i < element.length; i++)
            bytes[static_cast<size_t>((start + i) % Size())] = element.data[i];
        Cover(start + element.length);
    }

    int64_t Seek(int32_t base, int64_t offset)
    {
        if (base == BUFFER_SEEK_START) {
            // Not reduced to the size: the caller gets back the offset asked for, and the next
            // operation takes it round.
            position = std::max<int64_t>(offset, 0);
            phase = 0;
        } else if (base == BUFFER_SEEK_RELATIVE) {
            position += offset;
            while (position < 0) {
                position += Size();
                // Going back a round takes the size off the phase, with the alignment added to
                // keep it from going negative. With size 6, alignment 4 and phase 0, position -1
                // becomes 5 and the phase 2; 5 + 2 and -1 leave the same remainder modulo 4.
                phase = (phase + alignment - Size() % alignment) % alignment;
            }
            while (position >= Size()) {
                position -= Size();
                phase = (phase + Size()) % alignment;
            }
        } else if (base == BUFFER_SEEK_END) {
            // The offset counts back from the end: 2 in a buffer of 6 gives 4, and 0 or less gives
            // Size() itself.
            position = Size() - std::clamp<int64_t>(offset, 0, Size());
            phase = 0;
        }
        return position;
    }

    int64_t WriteRaw(const std::vector<uint8_t>& data)
    {
        // Returns before the position is reduced, so an empty write leaves a far position as it
        // is.
        if (data.empty())
            return 0;
        // Raw writes do not align, and this reduction does not touch the phase; only the rounds
        // made while the bytes move do.
        int64_t start = position % Size();
        position = start;
        for (uint8_t byte : data) {
            Round(&position);
            bytes[static_cast<size_t>(position++)] = byte;
        }
        // Unlike Write, a raw transfer that ends exactly at the end goes to offset 0 at once and
        // shifts the phase.
        Round(&position);
        Cover(start + static_cast<int64_t>(data.size()));
        return static_cast<int64_t>(data.size());
    }

    std::vector<uint8_t> ReadRaw(int64_t count)
    {
        std::vector<uint8_t> data;
        if (count == 0)
            return data;
        // Reads go through the whole buffer without regard to the used size.
        position %= Size();
        for (int64_t i = 0; i < count; i++) {
            Round(&position);
            data.push_back(bytes[static_cast<size_t>(position++)]);
        }
        Round(&position);
        return data;
    }

    void Resize(int64_t size)
    {
        bytes.resize(static_cast<size_t>(size), 0);
        // A position equal to the new size is reset too. The used size is worked out afterwards,
        // from the position that remains.
        if (position >= size) {
            position = 0;
            phase = 0;
        }
        used = std::min(std::max(used, position), size);
    }

    void Fill(int64_t offset, int64_t size, int32_t type, const ScriptValue& value)
    {
        BufferElementBytes element;
        // An empty element would never move the walk forward, so it is refused with the types Fill
        // does not take.
        if (type == BUFFER_U64 || !Buffer_EncodeElement(type, value, &element) || element.length == 0)
            return;
        std::vector<uint8_t> pattern(element.data, element.data + element.length);
        bytes = test::ReferenceFill(bytes, true, static_cast<int32_t>(alignment), offset, size, pattern);
        // The used size covers the walk, which runs on past the end.
        int64_t start = std::max<int64_t>(offset, 0) % Size();
        // A negative size means one buffer's length, counted from the start offset, so it goes
        // round unless it starts at 0.
        int64_t end = start + (size < 0 ? Size() : size);
        int64_t at = start, written = start;
        while (at < end) {
            // The walk aligns to buffer offsets and ignores the phase. With size 6, alignment 4,
            // offset 1 and 7 bytes of u16, the gap runs to 4, the element to 6 and the last gap to
            // the region's end at 8, which Cover caps at 6.
            int64_t next = std::min((at + alignment - 1) / alignment * alignment, end);
            // Gaps are zeroed, so they count as written, even one with no element after it.
            if (next > at)
                written = next;
            at = next;
            if (end - at < element.length)
                break;
            at += element.length;
            written = at;
        }
        Cover(written);
    }
};

// Gives the same random operation to the model and to a real wrap buffer, then compares the
// answers and the whole state. The choices are drawn through the seeded picks, so the seed and
// step in a failure message lead back to it.
class WrapRun : private test::RandomPicks
{
public:
    explicit WrapRun(uint32_t seed) : RandomPicks(seed)
    {
        m_model.alignment = Pick({1, 2, 4, 8});
        int32_t size = Pick({1, 3, 5, 6, 7, 16});
        m_model.bytes.assign(static_cast<size_t>(size), 0);
        // A buffer constructed with a size starts with all of it used.
        m_model.used = size;
        m_buffer = std::make_unique<Buffer_Standard>(size, BUFFER_WRAP, static_cast<int32_t>(m_model.alignment));
    }

    void Step(int step)
    {
        int32_t type = Pick({BUFFER_U8, BUFFER_S8, BUFFER_U16, BUFFER_S16, BUFFER_U32, BUFFER_S32, BUFFER_F16,
                             BUFFER_F32, BUFFER_F64, BUFFER_BOOL, BUFFER_STRING, BUFFER_U64, BUFFER_TEXT, 0, 14});
        std::string text(static_cast<size_t>(Between(0, 9)), 'a' + static_cast<char>(Between(0, 25)));
        ScriptValue value =
            IsText(type) ? MakeString(text.c_str()) : MakeReal(static_cast<double>(Between(-300, 70000)));
        // Reaches below zero and past several rounds, to cover refused offsets as well as far
        // ones.
        int64_t offset = Between(-20, 3 * m_model.Size() + 20);
        // Operations without an answer leave both at their defaults, so the comparison at the end
        // passes and the state checks judge them.
        ByteAnswer expected, actual;
        const char* what = "";

        // Write, Read and Fill each get two of the ten numbers, the other operations one.
        switch (Between(0, 9)) {
        case 0:
        case 1:
            what = "Write";
            expected = m_model.Write(type, value);
            actual = RealByteAnswer(0, m_buffer->Write(type, value));
            break;
        case 2:
        case 3: {
            what = "Read";
            expected = m_model.Read(type);
            ScriptValue result;
            int32_t code = m_buffer->Read(type, &result);
            actual = ByteAnswerOf(code, &result);
            break;
        }
        case 4: {
            what = "Seek";
            int32_t base = Pick({BUFFER_SEEK_START, BUFFER_SEEK_RELATIVE, BUFFER_SEEK_RELATIVE, BUFFER_SEEK_END});
            int64_t distance = Between(-4 * m_model.Size() - 9, 4 * m_model.Size() + 9);
            expected = RealByteAnswer(static_cast<double>(m_model.Seek(base, distance)));
            actual = RealByteAnswer(m_buffer->Seek(base, static_cast<int32_t>(distance)));
            break;
        }
        case 5: {
            what = "Poke and Peek";
            m_model.Poke(offset, type, value);
            m_buffer->Poke(static_cast<int32_t>(offset), type, value);
            expected = m_model.Peek(offset, type);
            ScriptValue result;
            m_buffer->Peek(static_cast<int32_t>(offset), type, &result);
            actual = ByteAnswerOf(0, &result);
            break;
        }
        case 6: {
            what = "Raw";
            std::vector<uint8_t> data(static_cast<size_t>(Between(0, 3 * m_model.Size() + 4)));
            for (uint8_t& byte : data)
                byte = static_cast<uint8_t>(Between(0, 255));
            if (Between(0, 1) == 0) {
                expected = RealByteAnswer(static_cast<double>(m_model.WriteRaw(data)));
                actual = RealByteAnswer(m_buffer->WriteRaw(data.data(), 1, static_cast<int32_t>(data.size())));
            } else {
                std::vector<uint8_t> read(data.size());
                int32_t count = m_buffer->ReadRaw(read.data(), 1, static_cast<int32_t>(read.size()));
                // Cut to the count reported, so a short read shows as a difference in length.
                read.resize(static_cast<size_t>(count));
                EXPECT_EQ(read, m_model.ReadRaw(static_cast<int64_t>(data.size()))) << "step " << step;
            }
            break;
        }
        case 7: {
            what = "Resize";
            // At least 1, because the model cannot go round an empty buffer.
            int64_t size = Between(1, 24);
            ASSERT_TRUE(m_buffer->Resize(static_cast<int32_t>(size)));
            m_model.Resize(size);
            break;
        }
        default: {
            what = "Fill";
            int64_t size = Between(-1, 3 * m_model.Size() + 5);
            m_model.Fill(offset, size, type, value);
            m_buffer->Fill(static_cast<int32_t>(offset), static_cast<int32_t>(size), type, value);
            break;
        }
        }
        ReleaseValue(&value);

        SCOPED_TRACE(testing::Message() << what << " at step " << step << ", type " << type);
        // Not fatal, so the state below is still checked and reported when only the answer
        // differs. The state checks are fatal, since later steps would only repeat a difference.
        EXPECT_EQ(actual, expected);
        ASSERT_EQ(m_buffer->GetSize(), m_model.Size());
        ASSERT_EQ(m_buffer->GetPosition(), m_model.position);
        ASSERT_EQ(m_buffer->GetWrapPhase(), m_model.phase);
        ASSERT_EQ(m_buffer->GetUsedSize(), m_model.used);
        ASSERT_EQ(test::BytesOf(*m_buffer), m_model.bytes);
    }

private:
    WrapModel m_model;
    std::unique_ptr<Buffer_Standard> m_buffer;
};

TEST(BufferModel, WrapBuffersAgreeWithTheModel)
{
    for (uint32_t seed = 1; seed <= 80; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        WrapRun run(seed);
        // Step can only return early on a fatal failure, so the loop has to ask for it.
        for (int step = 0; step < 300 && !testing::Test::HasFatalFailure(); step++)
            run.Step(step);
        // Any failure, fatal or not, stops the remaining seeds, so the output stays with the first
        // seed that disagreed.
        if (testing::Test::HasFailure())
            break;
    }
}

} // namespace
