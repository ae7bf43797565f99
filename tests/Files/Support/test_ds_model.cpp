// Seeded random runs of container operations against std:: containers.
#include "DsTestSupport.h"

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using dstest::DsTest;

// A value the model knows: a small whole Real or a short text. Small whole
// numbers compare exactly under the container precision.
struct Ref
{
    // The defaults make Ref{} the Real 0, which the priority queue test expects as the answer of
    // an empty queue.
    bool isText = false;
    int n = 0;

    bool operator==(const Ref&) const = default;
    // Reals come before texts, then the numbers decide, so the Real 9 sorts below "t0". The list
    // test draws n from 0 to 9, where number order and text order agree; with two digits they
    // would part, as "t10" is below "t9" as text.
    bool operator<(const Ref& other) const { return isText != other.isText ? !isText : n < other.n; }

    ScriptValue Make() const { return isText ? MakeString(("t" + std::to_string(n)).c_str()) : MakeReal(n); }
};

// The kind must match exactly, so a value that carries a mark or comes back as another numeric
// kind fails even when its number is right.
bool Matches(const ScriptValue* value, const Ref& ref)
{
    // A null result counts as a mismatch, so a lookup that found nothing fails the assertion
    // instead of being dereferenced.
    if (value == nullptr)
        return false;
    if (ref.isText)
        return value->kind == VALUE_STRING && value->str != nullptr && ("t" + std::to_string(ref.n)) == value->str;
    return value->kind == VALUE_REAL && value->real == ref.n;
}

class Model : public DsTest
{
protected:
    // The two draws sit inside braces, which C++ evaluates from left to right, so the seed fixes
    // which draw becomes the kind and which the number.
    Ref RandomRef(int range = 10) { return Ref{(m_random() & 1) != 0, static_cast<int>(m_random() % range)}; }
    // The range must be above zero, since it is the divisor. Callers that pass a model's size
    // leave first when the model is empty.
    int Pick(int range) { return static_cast<int>(m_random() % static_cast<uint32_t>(range)); }

    // Runs `step(op)` for every operation, with op drawn from 0..ops-1.
    template <typename Step> void Run(int ops, Step step)
    {
        for (int round = 0; round < 3000; round++) {
            SCOPED_TRACE("round " + std::to_string(round));
            step(Pick(ops));
            // A failed ASSERT inside the step returns from that lambda alone. Without this check
            // the loop would go on with a container and a model that no longer agree, and bury the
            // first failure under later ones.
            if (HasFatalFailure())
                return;
        }
    }

    // The fixture is built anew for each test, so each one starts from this seed and repeats the
    // same operations on every run. One more or one fewer draw anywhere changes all the rounds
    // after it.
    std::mt19937 m_random{20240611};
};

// Temporary values made from refs, released at the end of the statement.
struct Made : dstest::Temp
{
    explicit Made(const Ref& ref) : dstest::Temp(ref.Make()) {}
};

TEST_F(Model, ListAgainstVector)
{
    CDS_List list;
    std::vector<Ref> model;
    Run(8, [&](int op) {
        Ref value = RandomRef();
        // Even an empty model gives -1, 0 or 1 here, so indexes outside the list are tried from
        // the first round.
        int index = Pick(static_cast<int>(model.size()) + 3) - 1; // -1..size+1
        bool inside = index >= 0 && index < static_cast<int>(model.size());
        switch (op) {
        case 0:
            list.Add(Made(value));
            model.push_back(value);
            break;
        case 1:
            list.Insert(index, Made(value));
            // An index equal to the size appends; -1 and size + 1 must leave the list as it was.
            if (index >= 0 && index <= static_cast<int>(model.size()))
                model.insert(model.begin() + index, value);
            break;
        case 2:
            list.Replace(index, Made(value));
            if (inside)
                model[static_cast<size_t>(index)] = value;
            break;
        case 3:
            list.Delete(index);
            if (inside)
                model.erase(model.begin() + index);
            break;
        case 4: {
            // The model gives no answer for a Set outside the list, so those rounds go straight to
            // the comparison below.
            if (!inside)
                break;
            // No Ref makes -1, so the match below fails if Set leaves this value unwritten.
            ScriptValue previous = MakeReal(-1);
            list.Set(index, Made(value), &previous);
            ASSERT_TRUE(Matches(&previous, model[static_cast<size_t>(index)]));
            // The replaced value is handed out through previous and has to be released here. The
            // comparison comes before the model is updated because it needs the old entry.
            ReleaseValue(&previous);
            model[static_cast<size_t>(index)] = value;
            break;
        }
        case 5: {
            auto found = std::find(model.begin(), model.end(), value);
            // With only 20 possible values duplicates are common, and the first of them is the
            // index expected.
            int expected = found == model.end() ? -1 : static_cast<int>(found - model.begin());
            ASSERT_EQ(list.FindIndex(Made(value)), expected);
            break;
        }
        case 6:
            // One op in eight and then one draw in twenty clears the list, about once in 160
            // rounds, so it has time to grow in between.
            if (Pick(20) == 0) {
                list.Clear();
                model.clear();
            }
            break;
        default: {
            list.Sort(true);
            // Equal refs cannot be told apart, so the order the list gives to equal entries is not
            // tested here.
            std::stable_sort(model.begin(), model.end());
            break;
        }
        }
        ASSERT_EQ(list.Size(), static_cast<int32_t>(model.size()));
        for (size_t i = 0; i < model.size(); i++)
            ASSERT_TRUE(Matches(list.GetItem(static_cast<int32_t>(i)), model[i])) << "entry " << i;
    });
}

// Both containers take the same values, and two ops of five add while one removes from each, so
// they grow on average and still run empty at times.
TEST_F(Model, StackAndQueueAgainstVectorAndDeque)
{
    CDS_Stack stack;
    CDS_Queue queue;
    std::vector<Ref> stackModel;
    std::deque<Ref> queueModel;
    Run(5, [&](int op) {
        Ref value = RandomRef();
        switch (op) {
        case 0:
        case 1:
            stack.Push(Made(value));
            stackModel.push_back(value);
            queue.Enqueue(Made(value));
            queueModel.push_back(value);
            break;
        case 2: {
            // The result is not released: it is compared at once, before another stack operation
            // can reuse its slot.
            ScriptValue* popped = stack.Pop();
            if (stackModel.empty()) {
                ASSERT_EQ(popped, nullptr);
            } else {
                ASSERT_TRUE(Matches(popped, stackModel.back()));
                stackModel.pop_back();
            }
            break;
        }
        case 3: {
            ScriptValue* first = queue.Dequeue();
            if (queueModel.empty()) {
                ASSERT_EQ(first, nullptr);
            } else {
                ASSERT_TRUE(Matches(first, queueModel.front()));
                queueModel.pop_front();
            }
            break;
        }
        default:
            if (Pick(30) == 0) {
                stack.Clear();
                stackModel.clear();
                queue.Clear();
                queueModel.clear();
            }
            break;
        }
        ASSERT_EQ(stack.Size(), static_cast<int32_t>(stackModel.size()));
        ASSERT_EQ(queue.Size(), static_cast<int32_t>(queueModel.size()));
        if (!stackModel.empty()) {
            ASSERT_TRUE(Matches(stack.Top(), stackModel.back()));
        }
        if (!queueModel.empty()) {
            ASSERT_TRUE(Matches(queue.Head(), queueModel.front()));
            ASSERT_TRUE(Matches(queue.Tail(), queueModel.back()));
        }
    });
}

TEST_F(Model, PriorityAgainstMultimapOfDistinctPriorities)
{
    // Distinct priorities make the minimum and maximum unique, so the model
    // does not depend on the order of slots.
    CDS_Priority queue;
    // The map orders by priority, so its first and last entries are the expected minimum and
    // maximum.
    std::map<int, Ref> model; // priority -> value
    // Deleting, finding and changing a priority all name an entry by its value. A duplicate would
    // leave open which entry is meant.
    std::set<Ref> values;     // values are kept distinct too
    Run(5, [&](int op) {
        int priority = Pick(100000);
        Ref value = RandomRef(1000);
        switch (op) {
        case 0:
        case 1:
            // A priority or value already in use skips the addition on both sides, which keeps
            // both sets of keys distinct.
            if (model.count(priority) != 0 || values.count(value) != 0)
                break;
            queue.Add(Made(value), MakeReal(priority));
            model[priority] = value;
            values.insert(value);
            break;
        case 2: {
            // Starting from a text shows that an empty queue still writes its answer, the Real 0,
            // over what was there.
            ScriptValue out = MakeString("x");
            bool minimum = Pick(2) == 0;
            if (minimum)
                queue.DeleteMin(&out);
            else
                queue.DeleteMax(&out);
            if (model.empty()) {
                ASSERT_TRUE(Matches(&out, Ref{}));
            } else {
                auto best = minimum ? model.begin() : std::prev(model.end());
                ASSERT_TRUE(Matches(&out, best->second));
                // The value is erased from the set first, because erasing the map node ends the
                // life of best->second.
                values.erase(best->second);
                model.erase(best);
            }
            ReleaseValue(&out);
            break;
        }
        case 3: {
            if (model.empty())
                break;
            auto victim = std::next(model.begin(), Pick(static_cast<int>(model.size())));
            queue.DeleteValue(Made(victim->second));
            values.erase(victim->second);
            model.erase(victim);
            break;
        }
        default: {
            // Moving an entry onto a priority in use would overwrite another entry in the model,
            // while the queue would keep both.
            if (model.empty() || model.count(priority) != 0)
                break;
            auto changed = std::next(model.begin(), Pick(static_cast<int>(model.size())));
            // This has to be a copy: the node it comes from is erased before the value is stored
            // under its new priority.
            Ref moved = changed->second;
            queue.ChangePriority(Made(moved), MakeReal(priority));
            model.erase(changed);
            model[priority] = moved;
            break;
        }
        }
        ASSERT_EQ(queue.Size(), static_cast<int32_t>(model.size()));
        if (model.empty()) {
            ASSERT_EQ(queue.FindMin(), nullptr);
        } else {
            ASSERT_TRUE(Matches(queue.FindMin(), model.begin()->second));
            ASSERT_TRUE(Matches(queue.FindMax(), model.rbegin()->second));
            auto any = std::next(model.begin(), Pick(static_cast<int>(model.size())));
            ScriptValue* found = queue.FindPriority(Made(any->second));
            ASSERT_NE(found, nullptr);
            ASSERT_EQ(found->real, any->first);
        }
    });
}

TEST_F(Model, MapAgainstStdMap)
{
    CDS_Map map(64);
    std::map<Ref, Ref> model;
    Run(6, [&](int op) {
        // There are 80 possible keys, 40 Reals and 40 texts, so over 3000 rounds both present and
        // absent keys come up often.
        Ref key = RandomRef(40);
        Ref value = RandomRef();
        bool present = model.count(key) != 0;
        switch (op) {
        case 0:
            // Adding a key that is present returns false and keeps the old value, just as emplace
            // does in the model.
            ASSERT_EQ(map.Add(Made(key), Made(value)), !present);
            model.emplace(key, value);
            break;
        case 1:
            map.Set(Made(key), Made(value), nullptr);
            model[key] = value;
            break;
        case 2:
            ASSERT_EQ(map.Replace(Made(key), Made(value)), present);
            // Replace stores the pair even when the key was absent; its result tells only whether
            // there was something to replace.
            model[key] = value;
            break;
        case 3:
            ASSERT_EQ(map.Delete(Made(key)), present);
            model.erase(key);
            break;
        case 4: {
            DsMapEntry* entry = map.Find(Made(key));
            ASSERT_EQ(entry != nullptr, present);
            if (present) {
                ASSERT_TRUE(Matches(&entry->value, model[key]));
            }
            break;
        }
        default:
            if (Pick(40) == 0) {
                map.Clear();
                model.clear();
            }
            break;
        }
        ASSERT_EQ(map.Size(), static_cast<int32_t>(model.size()));
    });

    // A script's walk visits every key once.
    std::map<Ref, Ref> walked;
    // The walk goes on from a key and not from a position, so the map must not change while it
    // runs.
    for (DsMapEntry* entry = map.FindFirst(); entry != nullptr; entry = map.FindNext(entry->key)) {
        // The model is searched from end to end because its keys are Refs while the entry holds a
        // script value, and Matches is what compares the two.
        auto found = std::find_if(model.begin(), model.end(),
                                  [&](const auto& pair) { return Matches(&entry->key, pair.first); });
        ASSERT_NE(found, model.end());
        ASSERT_TRUE(Matches(&entry->value, found->second));
        ASSERT_TRUE(walked.emplace(found->first, found->second).second) << "key visited twice";
    }
    // The loop catches strange and repeated keys; a key that the walk skipped shows up here.
    EXPECT_EQ(walked, model);
}

} // namespace
