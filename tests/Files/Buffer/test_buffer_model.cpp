// Seeded random runs of fixed and grow buffers against a plain model kept
// in a std::vector. The model states the rules directly (no wrapping here),
// so any disagreement in bytes, position, size, used size, result code or
// value read is a fault in one of them.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Internal.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include "BufferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Holds for a value of 0 or more and a positive multiple: 5 with 4 gives (5 + 3) / 4 * 4 = 8, and
// 8 stays 8.
int64_t RoundUp(int64_t value, int64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// What an operation answered: a code and, for reads, a Real or a text.
struct Answer
{
    // An untouched Answer stands for success with value 0. Comparing it with real results relies
    // on BUFFER_OK being 0.
    int32_t code = 0;
    bool isText = false;
    double real = 0;
    std::string text;

    bool operator==(const Answer& other) const
    {
        if (code != other.code || isText != other.isText)
            return false;
        if (isText)
            return text == other.text;
        // Compares bits and not values: random bytes read as a float can be NaN, which never
        // equals itself, and -0.0 must not pass for 0.0.
        return std::memcmp(&real, &other.real, sizeof real) == 0;
    }
};

Answer Coded(int32_t code)
{
    Answer answer;
    answer.code = code;
    return answer;
}

Answer RealAnswer(double real)
{
    Answer answer;
    answer.real = real;
    return answer;
}

std::ostream& operator<<(std::ostream& out, const Answer& a)
{
    return out << "{code " << a.code
               << (a.isText ? ", text \"" + a.text + "\"}" : ", real " + std::to_string(a.real) + "}");
}

// Takes over the value: the text is copied into the answer before the release, so the caller must
// not use or release it again.
Answer AnswerOf(int32_t code, ScriptValue* value)
{
    Answer answer;
    answer.code = code;
    if (value->Kind() == VALUE_STRING) {
        answer.isText = true;
        answer.text = value->str != nullptr ? value->str : "<null>";
    } else {
        answer.real = value->real;
    }
    ReleaseValue(value);
    return answer;
}

// Element bytes as the type table gives them, for the values the runs use
// (integers well inside 32 bits, quarters, and short texts).
std::vector<uint8_t> Encode(int32_t type, double real, const std::string& text)
{
    // Byte i is bits 8i to 8i + 7, so 0x1170 with a count of 2 gives 0x70, 0x11 on any host.
    auto little = [](uint64_t bits, int count) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; i++)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return bytes;
    };
    auto whole = static_cast<int64_t>(real); // truncation toward zero
    switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
        // Casting a negative number to unsigned works modulo 2 to the 64th, so -1 gives 0xff in
        // each byte kept.
        return little(static_cast<uint64_t>(whole), 1);
    case BUFFER_U16:
    case BUFFER_S16:
        return little(static_cast<uint64_t>(whole), 2);
    case BUFFER_U32:
    case BUFFER_S32:
        return little(static_cast<uint64_t>(whole), 4);
    case BUFFER_F32: {
        float single = static_cast<float>(real);
        uint32_t bits;
        std::memcpy(&bits, &single, 4);
        return little(bits, 4);
    }
    case BUFFER_F64:
    // The runs pass a Real for this type, and its eight bytes go through as they are, which is why
    // it shares the F64 branch.
    case BUFFER_U64: {
        uint64_t bits;
        std::memcpy(&bits, &real, 8);
        return little(bits, 8);
    }
    case BUFFER_BOOL:
        // The threshold itself is false: 0.5 gives 0, and 0.75 gives 1.
        return {static_cast<uint8_t>(real > 0.5 ? 1 : 0)};
    case BUFFER_STRING: {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    }
    case BUFFER_TEXT:
        return std::vector<uint8_t>(text.begin(), text.end());
    default:
        return {};
    }
}

double Decode(int32_t type, const uint8_t* bytes)
{
    uint64_t bits = 0;
    // Starts with the highest byte, so each later one shifts the earlier ones up: 0x70, 0x11
    // becomes 0x11 and then 0x1170.
    for (int i = Buffer_TypeSize(type) - 1; i >= 0; i--)
        bits = bits << 8 | bytes[i];
    switch (type) {
    case BUFFER_U8:
    case BUFFER_BOOL:
        return static_cast<uint8_t>(bits);
    case BUFFER_S8:
        // The signed cast restores the sign, so 0xc8 becomes -56.
        return static_cast<int8_t>(bits);
    case BUFFER_U16:
        return static_cast<uint16_t>(bits);
    case BUFFER_S16:
        return static_cast<int16_t>(bits);
    case BUFFER_U32:
        return static_cast<uint32_t>(bits);
    case BUFFER_S32:
        return static_cast<int32_t>(bits);
    case BUFFER_F32: {
        auto word = static_cast<uint32_t>(bits);
        float single;
        std::memcpy(&single, &word, 4);
        return single;
    }
    // F16 also ends here. Its two bytes make no useful double, but Read drops the result and Peek
    // never asks for it.
    default: {
        double real;
        std::memcpy(&real, &bits, 8);
        return real;
    }
    }
}

bool IsNumberType(int32_t type)
{
    return type >= BUFFER_U8 && type <= BUFFER_U64 && type != BUFFER_F16 && type != BUFFER_STRING;
}

// The model: a fixed or grow buffer as the rules describe it.
struct Model
{
    std::vector<uint8_t> bytes;
    // Kept in 64 bits so that sums of position, offset and length need no overflow checks. It may
    // lie beyond the size.
    int64_t position = 0;
    // End of the bytes counted as written. String reads stop here even when the storage goes on.
    int64_t used = 0;
    int32_t alignment = 1;
    bool grows = false;

    int64_t Size() const { return static_cast<int64_t>(bytes.size()); }

    void Resize(int64_t size)
    {
        bytes.resize(static_cast<size_t>(size), 0);
        // Must come before the used size is worked out, which takes in the position. With position
        // 10 and used 4, a resize to 12 gives used 10, but a resize to 8 first sets the position
        // to 0 and leaves used at 4.
        if (position >= size)
            position = 0;
        used = std::min(std::max(used, position), size);
    }

    // Raises the used size and never lowers it; the end is capped so that it stays within the
    // size.
    void Cover(int64_t end) { used = std::max(used, std::min(end, Size())); }

    Answer Write(int32_t type, double real, const std::string& text)
    {
        // Stored before any check, so the position stays rounded up even when the write is
        // refused.
        position = RoundUp(position, alignment);
        // Asked before the type is looked at: at the end of a fixed buffer a bad type gives
        // BUFFER_NO_ROOM and not BUFFER_BAD_TYPE.
        if (position >= Size() && !grows)
            return Coded(BUFFER_NO_ROOM);
        if (type == BUFFER_F16 || type < BUFFER_U8 || type > BUFFER_TEXT)
            return Coded(BUFFER_BAD_TYPE);
        std::vector<uint8_t> element = Encode(type, real, text);
        int64_t end = position + static_cast<int64_t>(element.size());
        if (end > Size()) {
            if (!grows)
                return Coded(BUFFER_NO_ROOM);
            // Starts from at least 1, because doubling 0 would never end. An empty buffer that
            // needs 5 bytes goes 1, 2, 4, 8.
            int64_t size = std::max<int64_t>(Size(), 1);
            while (size < end)
                size *= 2;
            Resize(size);
        }
        std::copy(element.begin(), element.end(), bytes.begin() + position);
        position = end;
        Cover(end);
        return {};
    }

    Answer Read(int32_t type)
    {
        position = RoundUp(position, alignment);
        // Being past the end is told through the value, with the code left at 0.
        if (position >= Size())
            return RealAnswer(BUFFER_PAST_END);
        if (type == BUFFER_STRING || type == BUFFER_TEXT) {
            Answer answer;
            answer.isText = true;
            int64_t at = position;
            // Stops at a NUL or at the used size, whichever comes first. A position at or beyond
            // the used size gives an empty text.
            while (at < used && bytes[static_cast<size_t>(at)] != 0)
                answer.text.push_back(static_cast<char>(bytes[static_cast<size_t>(at++)]));
            // The terminator is counted even when none was found, so the position can come to rest
            // one beyond the size.
            position += static_cast<int64_t>(answer.text.size()) + 1;
            return answer;
        }
        int32_t size = Buffer_TypeSize(type);
        if (size == 0)
            return Coded(BUFFER_BAD_TYPE);
        if (position + size > Size())
            return RealAnswer(BUFFER_PAST_END);
        double real = Decode(type, bytes.data() + position);
        // Moves on before F16 is refused, so that a refused half float still uses up its two
        // bytes.
        position += size;
        if (type == BUFFER_F16)
            return Coded(BUFFER_BAD_TYPE);
        return RealAnswer(real);
    }

    Answer Peek(int64_t offset, int32_t type)
    {
        int32_t size = Buffer_TypeSize(type);
        // No rounding takes place here. A refused peek looks the same as one that found the value
        // 0.
        if (offset < 0 || !IsNumberType(type) || type == BUFFER_U64 || offset + size > Size())
            return {};
        return RealAnswer(Decode(type, bytes.data() + offset));
    }

    void Poke(int64_t offset, int32_t type, double real, const std::string& text)
    {
        if (offset < 0 || type == BUFFER_F16 || type == BUFFER_U64 || type < BUFFER_U8 || type > BUFFER_TEXT)
            return;
        std::vector<uint8_t> element = Encode(type, real, text);
        int64_t end = offset + static_cast<int64_t>(element.size());
        // Unlike Write, this never enlarges a grow buffer; an element that does not fit whole is
        // dropped.
        if (end > Size())
            return;
        std::copy(element.begin(), element.end(), bytes.begin() + offset);
        Cover(end);
    }

    int64_t Seek(int32_t base, int64_t offset)
    {
        // Only the end base has an upper limit, since its offset is clamped to the size. An
        // unknown base falls through and gives the present position.
        if (base == BUFFER_SEEK_START)
            position = std::max<int64_t>(offset, 0);
        else if (base == BUFFER_SEEK_RELATIVE)
            position = std::max<int64_t>(position + offset, 0);
        else if (base == BUFFER_SEEK_END)
            position = Size() - std::clamp<int64_t>(offset, 0, Size());
        return position;
    }

    int64_t WriteRaw(const std::vector<uint8_t>& data)
    {
        auto count = static_cast<int64_t>(data.size());
        // Without this return a grow buffer whose position lies past its end would be enlarged for
        // no data: position 9 with size 4 would give size 9.
        if (count == 0)
            return 0;
        // Grows to the exact need and not by doubling: position 3 and 4 bytes turn a size of 4
        // into 7. Raw data is not aligned either.
        if (grows && position + count > Size())
            Resize(position + count);
        // A fixed buffer takes as much as fits. The result is negative when the position lies past
        // the end, which the next test catches.
        count = std::min(count, Size() - position);
        if (count <= 0)
            return 0;
        std::copy(data.begin(), data.begin() + count, bytes.begin() + position);
        position += count;
        Cover(position);
        return count;
    }

    std::vector<uint8_t> ReadRaw(int64_t count)
    {
        count = std::min(count, Size() - position);
        if (count <= 0)
            return {};
        std::vector<uint8_t> data(bytes.begin() + position, bytes.begin() + position + count);
        position += count;
        return data;
    }
};

class ModelRun : private test::RandomPicks
{
public:
    ModelRun(uint32_t seed, bool grows) : RandomPicks(seed)
    {
        m_model.grows = grows;
        // Powers of two that the buffer takes over unchanged, so model and buffer round by the
        // same number.
        m_model.alignment = Pick({1, 2, 4, 8});
        int32_t size = Pick({0, 1, 4, 7, 16});
        m_model.bytes.assign(static_cast<size_t>(size), 0);
        // A buffer created with a size counts all of it as used from the start.
        m_model.used = size;
        m_buffer = std::make_unique<Buffer_Standard>(size, grows ? BUFFER_GROW : BUFFER_FIXED, m_model.alignment);
    }

    void Step(int step)
    {
        // The last two numbers are no element types and keep the refusals under test along with
        // F16.
        int32_t type = Pick({BUFFER_U8, BUFFER_S8, BUFFER_U16, BUFFER_S16, BUFFER_U32, BUFFER_S32, BUFFER_F16,
                             BUFFER_F32, BUFFER_F64, BUFFER_BOOL, BUFFER_STRING, BUFFER_U64, BUFFER_TEXT, 0, 14});
        double real = RandomReal();
        std::string text = RandomText();
        // The model gets both the number and the text and picks by type; the real buffer needs a
        // value of the matching kind. Every path through the switch ends at the release below it.
        ScriptValue value = type == BUFFER_STRING || type == BUFFER_TEXT ? MakeString(text.c_str()) : MakeReal(real);
        // Reaches a little outside the buffer on both sides, so that offsets below zero and past
        // the end come up often.
        int64_t offset = Between(-4, m_model.Size() + 6);
        Answer expected, actual;
        std::string what;

        switch (Between(0, 9)) {
        case 0:
        case 1:
        case 2:
            what = "Write";
            expected = m_model.Write(type, real, text);
            actual = Coded(m_buffer->Write(type, value));
            break;
        case 3:
        case 4: {
            what = "Read";
            expected = m_model.Read(type);
            ScriptValue result;
            int32_t code = m_buffer->Read(type, &result);
            actual = AnswerOf(code, &result);
            break;
        }
        case 5: {
            what = "Seek";
            int32_t base = Pick({BUFFER_SEEK_START, BUFFER_SEEK_RELATIVE, BUFFER_SEEK_END});
            expected.real = static_cast<double>(m_model.Seek(base, offset));
            actual.real = m_buffer->Seek(base, static_cast<int32_t>(offset));
            break;
        }
        case 6: {
            what = "Peek/Poke";
            m_model.Poke(offset, type, real, text);
            m_buffer->Poke(static_cast<int32_t>(offset), type, value);
            // Drawn apart from the poke's offset, so the peek can also meet bytes that earlier
            // steps left behind.
            int64_t at = Between(-2, m_model.Size() + 2);
            expected = m_model.Peek(at, type);
            ScriptValue result;
            m_buffer->Peek(static_cast<int32_t>(at), type, &result);
            actual = AnswerOf(0, &result);
            break;
        }
        case 7: {
            what = "Resize";
            int64_t size = Between(-3, 40);
            bool accepted = m_buffer->Resize(static_cast<int32_t>(size));
            // Only negative sizes may be refused in this range, and the model must then stay
            // unchanged to match.
            EXPECT_EQ(accepted, size >= 0);
            if (size >= 0)
                m_model.Resize(size);
            break;
        }
        case 8: {
            what = "Raw";
            std::vector<uint8_t> data(static_cast<size_t>(Between(0, 9)));
            for (uint8_t& byte : data)
                byte = static_cast<uint8_t>(Between(0, 255));
            if (Between(0, 1) == 0) {
                expected.real = static_cast<double>(m_model.WriteRaw(data));
                actual.real = m_buffer->WriteRaw(data.data(), 1, static_cast<int32_t>(data.size()));
            } else {
                std::vector<uint8_t> read(data.size());
                std::vector<uint8_t> modelRead = m_model.ReadRaw(static_cast<int64_t>(data.size()));
                int32_t count = m_buffer->ReadRaw(read.data(), 1, static_cast<int32_t>(read.size()));
                // Cut to the count returned, so that one comparison checks both the number of
                // bytes and their contents.
                read.resize(static_cast<size_t>(count));
                EXPECT_EQ(read, modelRead) << "seed step " << step;
            }
            break;
        }
        default: {
            what = "Fill";
            int64_t size = Between(-1, m_model.Size() + 4);
            BufferElementBytes element;
            // The element's bytes come from the buffer's own encoder, so this case tests how the
            // fill walks the region. The encoding is checked by the writes.
            bool fills = type != BUFFER_U64 && Buffer_EncodeElement(type, value, &element);
            if (fills && m_model.Size() > 0 && offset >= 0 && offset < m_model.Size()) {
                std::vector<uint8_t> before = m_model.bytes;
                m_model.bytes = test::ReferenceFill(m_model.bytes, false, m_model.alignment, offset, size,
                                                    std::vector<uint8_t>(element.data, element.data + element.length));
                // The used size rises over the walk, which ends at the region's
                // end or where an element no longer fits.
                int64_t end = std::min<int64_t>(offset + (size < 0 ? m_model.Size() : size), m_model.Size());
                // With offset 1, size 10, alignment 4 and a 4-byte element the region ends at 11.
                // The element goes to 4, the next offset is 8, and 11 - 8 = 3 is too short, so
                // written ends at 8.
                int64_t at = offset, written = offset;
                while (at < end) {
                    // Counts the skipped gap even if no element follows it, and is held to the end
                    // of the region so that rounding cannot pass it.
                    written = std::min(RoundUp(at, m_model.alignment), end);
                    at = written;
                    // An empty text has length 0 and would never move the walk forward.
                    if (element.length == 0 || end - at < element.length)
                        break;
                    at += element.length;
                    written = at;
                }
                if (element.length > 0)
                    m_model.Cover(written);
            }
            m_buffer->Fill(static_cast<int32_t>(offset), static_cast<int32_t>(size), type, value);
            break;
        }
        }
        ReleaseValue(&value);

        SCOPED_TRACE(testing::Message() << what << " at step " << step << ", type " << type);
        EXPECT_EQ(actual, expected);
        // From here on the checks are fatal: once the two states differ, later steps would only
        // repeat the same fault.
        ASSERT_EQ(m_buffer->GetSize(), m_model.Size());
        ASSERT_EQ(m_buffer->GetPosition(), m_model.position);
        ASSERT_EQ(m_buffer->GetUsedSize(), m_model.used);
        ASSERT_EQ(test::BytesOf(*m_buffer), m_model.bytes);
    }

private:
    // Whole numbers beyond the 8-bit and 16-bit ranges test narrowing, quarters test truncation.
    // All of them stay well within 32 bits, as Encode requires.
    double RandomReal()
    {
        switch (Between(0, 2)) {
        case 0:
            return static_cast<double>(Between(-300, 70000));
        case 1:
            return static_cast<double>(Between(-4000, 4000)) / 4;
        default:
            return static_cast<double>(Between(0, 4)) / 4; // around the boolean threshold
        }
    }

    std::string RandomText()
    {
        std::string text;
        // Letters only, so no NUL can cut a text short, and a length of 0 brings in the empty
        // string.
        for (int64_t i = Between(0, 5); i > 0; i--)
            text.push_back(static_cast<char>('a' + Between(0, 25)));
        return text;
    }

    Model m_model;
    std::unique_ptr<Buffer_Standard> m_buffer;
};

// Sixty seeded runs of 300 random operations each; the first failing run
// stops the test with its seed and step in the trace.
void RunSeeds(bool grows)
{
    for (uint32_t seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ModelRun run(seed, grows);
        // A fatal check returns from Step alone, so the loop has to ask for it. A failed EXPECT
        // lets the run go on, and the check after the loop stops the seeds.
        for (int step = 0; step < 300 && !testing::Test::HasFatalFailure(); step++)
            run.Step(step);
        if (testing::Test::HasFailure())
            break;
    }
}

TEST(BufferModel, FixedBuffersAgreeWithTheModel)
{
    RunSeeds(false);
}

TEST(BufferModel, GrowBuffersAgreeWithTheModel)
{
    RunSeeds(true);
}

} // namespace
