/*
 * Checks the names given to events and keys, with fixed tables of numbers and expected texts. An
 * event is a type plus a number whose meaning depends on the type: an alarm index, a key code, a
 * mouse action or a further kind. The same pair yields a long description and a short text, and
 * key events build both around the key's name.
 */
#include "Files/Object/Event_Dispatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EventNames, DescriptionsAndShortTexts)
{
    struct Case
    {
        int32_t type, number;
        const char* description;
        const char* shortText;
    };
    // Some numbers count within a block: for type 7, 12 gives User Defined 2 and 45 gives Outside
    // View 5. That type also switches its prefix, from "Other Event" to "Async Event" for 62 and
    // 64.
    const Case cases[] = {
        {0, 0, "Create Event", "Create"},
        {1, 0, "Destroy Event", "Destroy"},
        {2, 3, "Alarm Event for alarm 3", "Alarm 3"},
        {3, 0, " Step Event0", "Step"},
        {3, 1, " Step Event1", "BeginStep"},
        {3, 2, " Step Event2", "EndStep"},
        {4, 999, " Step Event<undefined>", "<undefined>"},
        {5, 37, "Keyboard Event for <Left> Key", "<Left>"},
        {5, 65, "Keyboard Event for A-key Key", "A-key"},
        {6, 4, "Mouse Event for Left Pressed", "Left Pressed"},
        {6, 23, "Mouse Event for Joystick 1 Button 3", "Joystick 1 Button 3"},
        {6, 33, "Mouse Event for Joystick 2 Up", "Joystick 2 Up"},
        {6, 60, "Mouse Event for Mouse Wheel Up", "Mouse Wheel Up"},
        {7, 4, "Other Event: Room Start", "Room Start"},
        {7, 12, "Other Event: User Defined 2", "User Defined 2"},
        {7, 45, "Other Event: Outside View 5", "Outside View 5"},
        {7, 62, "Async Event: HTTP", "HTTP"},
        {7, 64, "Async Event: <unknown>", "<unknown>"},
        {8, 0, "Draw Event", "Draw"},
        {9, 32, "Key Press Event for <Space> Key", "press <Space>"},
        {10, 113, "Key Release Event for F2 Key", "release F2"},
        {11, 0, "<Unknown Event>", "<Unknown Event>"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(std::string(EventDescription(k.type, k.number)), k.description) << k.type << "," << k.number;
        EXPECT_EQ(std::string(EventShortText(k.type, k.number)), k.shortText) << k.type << "," << k.number;
    }
}

TEST(EventNames, KeyNames)
{
    EXPECT_STREQ(EventKeyName(0), "<no key>");
    // Codes 0 and 1 stand for no key and any key.
    EXPECT_STREQ(EventKeyName(1), "<any key>");
    EXPECT_STREQ(EventKeyName(48), "0-key");
    // The keypad digit is named apart from the 0 of code 48.
    EXPECT_STREQ(EventKeyName(96), "Keypad-0");
    EXPECT_STREQ(EventKeyName(107), "Keypad +");
    EXPECT_STREQ(EventKeyName(123), "F12");
    // One past F12, the name falls back to the unknown text instead of null.
    EXPECT_STREQ(EventKeyName(124), "<unknown>");
    EXPECT_STREQ(EventKeyName(200), "<unknown>");
}

} // namespace
