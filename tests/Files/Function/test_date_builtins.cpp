// The date built-ins under two fixed zones: UTC, and a zone nine hours east
// of it without daylight saving, so that local and UTC taking apart differ.
#include "Files/Function/Function_Date.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

using test::R;
using test::S;

// Dates are counted in days, so half a second is 0.5 / 86400. Created values carry this much
// beyond the exact second.
constexpr double HALF_SECOND = 0.5 / 86400.0;
constexpr double NINE_HOURS = 9.0 / 24.0;

// Fixes the time zone for each test. The work sits in the constructor rather than SetUp so that a
// derived fixture can pass another zone.
class DateBuiltins : public testing::Test
{
protected:
    explicit DateBuiltins(const char* zone = "UTC")
    {
        m_zone.emplace("TZ", zone);
        // The C library takes over a changed TZ when tzset runs. The UTC switch is global as well,
        // so it is set back to local time before each test.
        tzset();
        Date_SetTimezoneUtc(false);
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
    }
    ~DateBuiltins() override
    {
        RunSettings = saved;
        Date_SetTimezoneUtc(false);
        // The variable must be restored before tzset reads it. Left to the member's own
        // destructor, that would happen after this body, and the test's zone would stay in force.
        m_zone.reset();
        tzset();
    }

    static double Call(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        // Fits the routines that answer with a Real; those that answer with a String go through
        // Text.
        return test::CallRoutine(routine, std::move(args)).Real();
    }
    static double Date(double y, double m, double d) { return Call(F_DateCreateDate, {R(y), R(m), R(d)}); }
    static std::string Text(BuiltinRoutine routine, double value)
    {
        // The fallback makes a String without text show up as a readable mismatch.
        return test::CallRoutine(routine, {R(value)}).Text().value_or("<no text>");
    }

    test::RunErrorCapture errors;

private:
    // Optional so that the destructor can end it at a chosen moment, ahead of its tzset call.
    std::optional<test::ScopedEnvironment> m_zone;
    RunSettingsRecord saved;
};

class DateBuiltinsEast : public DateBuiltins
{
protected:
    // A POSIX TZ offset counts hours west of UTC, so -9 means nine hours east.
    DateBuiltinsEast() : DateBuiltins("EAST-9") {}
};

TEST_F(DateBuiltins, CreatesAndTakesApartTheFirstDayOf2000)
{
    const double value = Date(2000, 1, 1);
    // Day 36526 is 1 January 2000, which puts 1 January 1970 at 36526 - 10957 = 25569. Smaller
    // values lie before 1970.
    EXPECT_DOUBLE_EQ(value, 36526.0 + HALF_SECOND);
    EXPECT_EQ(Call(F_DateGetYear, {R(value)}), 2000.0);
    EXPECT_EQ(Call(F_DateGetMonth, {R(value)}), 1.0);
    EXPECT_EQ(Call(F_DateGetDay, {R(value)}), 1.0);
    EXPECT_EQ(Call(F_DateGetDayOfYear, {R(value)}), 1.0);
    EXPECT_EQ(Call(F_DateGetWeekday, {R(value)}), 6.0) << "a Saturday";
    EXPECT_EQ(Call(F_DateGetHour, {R(value)}), 0.0);

    // 31 + 29 whole days precede 1 March in a leap year. That makes 60 * 24 + 13 = 1453 hours,
    // 1453 * 60 + 14 = 87194 minutes and 87194 * 60 + 15 = 5231655 seconds.
    const double later = Call(F_DateCreateDateTime, {R(2000), R(3), R(1), R(13), R(14), R(15.9)});
    EXPECT_EQ(Call(F_DateGetSecond, {R(later)}), 15.0) << "truncated";
    EXPECT_EQ(Call(F_DateGetHourOfYear, {R(later)}), (31 + 29) * 24 + 13.0);
    EXPECT_EQ(Call(F_DateGetMinuteOfYear, {R(later)}), ((31 + 29) * 24 + 13.0) * 60 + 14);
    EXPECT_EQ(Call(F_DateGetSecondOfYear, {R(later)}), (((31 + 29) * 24 + 13.0) * 60 + 14) * 60 + 15);
    EXPECT_FALSE(errors.Saw("invalid date"));
}

TEST_F(DateBuiltins, WeeksCountWholeSevenDaysFromTheFirstOfJanuary)
{
    // Days of the year count from 0 and are divided by 7: 7 January is 6 / 7 = 0, 8 January is 7 /
    // 7 = 1, and 31 December of a leap year is 365 / 7 = 52.
    EXPECT_EQ(Call(F_DateGetWeek, {R(Date(2021, 1, 7))}), 0.0);
    EXPECT_EQ(Call(F_DateGetWeek, {R(Date(2021, 1, 8))}), 1.0);
    EXPECT_EQ(Call(F_DateGetWeek, {R(Date(2020, 12, 31))}), 52.0);
}

TEST_F(DateBuiltins, MonthAndYearLengthsFollowTheLeapYearRule)
{
    EXPECT_EQ(Call(F_DateDaysInMonth, {R(Date(2000, 2, 10))}), 29.0) << "divisible by 400";
    EXPECT_EQ(Call(F_DateDaysInMonth, {R(Date(2100, 2, 28))}), 28.0) << "divisible by 100 only";
    EXPECT_EQ(Call(F_DateDaysInMonth, {R(Date(2023, 4, 5))}), 30.0);
    EXPECT_EQ(Call(F_DateDaysInYear, {R(Date(2000, 6, 1))}), 366.0);
    EXPECT_EQ(Call(F_DateLeapYear, {R(Date(2100, 6, 1))}), 0.0);
    EXPECT_EQ(Call(F_DateLeapYear, {R(Date(2024, 6, 1))}), 1.0);
}

TEST_F(DateBuiltins, ValidDatesAndTimes)
{
    struct Case
    {
        // A vector rather than three fields, so that a row can also pass the wrong number of
        // arguments. The failure message prints the first two, so each row needs at least those.
        std::vector<double> args;
        double valid;
    };
    // Besides the calendar, a valid date must be 1970 or later and made of whole numbers, so a day
    // of 1.5 is refused. The last row lacks its day and counts as invalid.
    const Case dates[] = {
        {{2015, 2, 29}, 0},  {{2016, 2, 29}, 1}, {{1969, 12, 31}, 0}, {{1970, 1, 1}, 1},
        {{2016, 1, 1.5}, 0}, {{2016, 13, 1}, 0}, {{2016, 4, 31}, 0},  {{2016, 1}, 0},
    };
    for (const Case& c : dates) {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        EXPECT_EQ(Call(F_DateValidDate, args), c.valid) << c.args[0] << "-" << c.args[1];
    }
    EXPECT_EQ(Call(F_DateValidDate, {R(2016), S("2"), R(1)}), 0.0) << "a string is not a Real";
    EXPECT_EQ(Call(F_DateValidTime, {R(23), R(59), R(59)}), 1.0);
    EXPECT_EQ(Call(F_DateValidTime, {R(24), R(0), R(0)}), 0.0);
    EXPECT_EQ(Call(F_DateValidDateTime, {R(2016), R(2), R(29), R(12), R(60), R(0)}), 0.0);
    EXPECT_EQ(Call(F_DateValidDateTime, {R(2016), R(2), R(29), R(12), R(0), R(0)}), 1.0);
}

TEST_F(DateBuiltins, IncMonthFromTheLastOfJanuary)
{
    // The month is raised first and the surplus days run over: 31 February 2021 is 3 days past the
    // 28th, so 3 March. With 29 days in February 2020 it is 2 March, and 29 February moved on a
    // year becomes 1 March.
    EXPECT_DOUBLE_EQ(Call(F_DateIncMonth, {R(Date(2021, 1, 31)), R(1)}), Date(2021, 3, 3));
    EXPECT_DOUBLE_EQ(Call(F_DateIncMonth, {R(Date(2020, 1, 31)), R(1)}), Date(2020, 3, 2));
    EXPECT_DOUBLE_EQ(Call(F_DateIncYear, {R(Date(2020, 2, 29)), R(1)}), Date(2021, 3, 1));
    EXPECT_DOUBLE_EQ(Call(F_DateIncWeek, {R(Date(2020, 12, 28)), R(1)}), Date(2021, 1, 4));
}

TEST_F(DateBuiltins, DaysTruncateTheAmountTheOtherFieldsRoundIt)
{
    const double start = Date(2021, 5, 10);
    // 1.7 becomes 1 and -1.7 becomes -1, hence 11 and 9 May. Hours round to the nearest even
    // number on a half, so 1.5 and 2.5 both add 2.
    EXPECT_DOUBLE_EQ(Call(F_DateIncDay, {R(start), R(1.7)}), Date(2021, 5, 11));
    EXPECT_DOUBLE_EQ(Call(F_DateIncDay, {R(start), R(-1.7)}), Date(2021, 5, 9));
    const double hours = Call(F_DateIncHour, {R(start), R(1.5)});
    EXPECT_EQ(Call(F_DateGetHour, {R(hours)}), 2.0);
    EXPECT_EQ(Call(F_DateGetHour, {R(Call(F_DateIncHour, {R(start), R(2.5)}))}), 2.0) << "a half rounds to even";
    EXPECT_EQ(Call(F_DateGetMinute, {R(Call(F_DateIncMinute, {R(start), R(61)}))}), 1.0);
    // One second back from midnight is 23:59:59 of the day before, so the seconds read 59.
    EXPECT_EQ(Call(F_DateGetSecond, {R(Call(F_DateIncSecond, {R(start), R(-1)}))}), 59.0);
    EXPECT_EQ(Call(F_DateIncDay, {R(Date(1970, 1, 1)), R(-2)}), -1.0) << "before 1970";
    EXPECT_EQ(Call(F_DateIncDay, {R(100), R(1)}), -1.0) << "a value before 1970";
}

TEST_F(DateBuiltins, ComparesSpansAndParts)
{
    const double morning = Call(F_DateCreateDateTime, {R(2021), R(5), R(10), R(8), R(0), R(0)});
    const double evening = Call(F_DateCreateDateTime, {R(2021), R(5), R(10), R(20), R(0), R(0)});
    // The date comparison ignores the time of day, so both values of 10 May are equal; the time
    // comparison ignores the date instead.
    EXPECT_EQ(Call(F_DateCompareDate, {R(morning), R(evening)}), 0.0);
    EXPECT_EQ(Call(F_DateCompareDateTime, {R(morning), R(evening)}), -1.0);
    EXPECT_EQ(Call(F_DateCompareTime, {R(evening), R(morning)}), 1.0);
    EXPECT_EQ(Call(F_DateCompareTime, {R(evening), R(evening)}), 0.0);
    // Differences of day fractions are not exact in a double, so the spans are compared with a
    // tolerance.
    EXPECT_NEAR(Call(F_DateHourSpan, {R(morning), R(evening)}), 12.0, 1e-6);
    EXPECT_NEAR(Call(F_DateDaySpan, {S("3.5"), R(1)}), 2.5, 1e-12) << "strings are read as numbers";
    EXPECT_NEAR(Call(F_DateWeekSpan, {R(14), R(0)}), 2.0, 1e-12);
    // Truncation is toward zero, so both parts keep the sign and add up to the value again: -2 +
    // -0.75 = -2.75.
    EXPECT_EQ(Call(F_DateDateOf, {R(-2.75)}), -2.0);
    EXPECT_EQ(Call(F_DateTimeOf, {R(-2.75)}), -0.75);
}

TEST_F(DateBuiltins, ValuesBeforeTheEpochCannotBeTakenApart)
{
    // Day 100 lies far before day 25569, the start of 1970. The fallback differs by routine: -1
    // for year and weekday, 0 for day of year and days in month, 365 for days in year.
    EXPECT_EQ(Call(F_DateGetYear, {R(100)}), -1.0);
    EXPECT_EQ(Call(F_DateGetWeekday, {R(100)}), -1.0);
    EXPECT_EQ(Call(F_DateGetDayOfYear, {R(100)}), 0.0);
    EXPECT_EQ(Call(F_DateDaysInMonth, {R(100)}), 0.0);
    EXPECT_EQ(Call(F_DateDaysInYear, {R(100)}), 365.0);
    EXPECT_EQ(Text(F_DateDateString, 100), "invalid time");
}

TEST_F(DateBuiltins, CreatingBefore1970IsReportedWithoutEndingTheGame)
{
    EXPECT_EQ(Date(1969, 12, 31), -1.0);
    EXPECT_TRUE(errors.Saw("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"))
        << errors.Reported();
    // Cleared so that the second check proves the report of the second call.
    errors.Clear();
    EXPECT_EQ(Call(F_DateCreateDateTime, {R(1700), R(1), R(1), R(0), R(0), R(0)}), -1.0) << "counted as 1900";
    EXPECT_TRUE(errors.Saw("invalid date conversion"));
}

TEST_F(DateBuiltins, ATimeAloneIsAFractionOfDayZero)
{
    const double noon = Call(F_DateCreateTime, {R(12), R(0), R(0)});
    EXPECT_DOUBLE_EQ(noon, 0.5 + HALF_SECOND);
    // The date and the time each carry their own half second, so the sum holds two.
    EXPECT_NEAR(Call(F_DateTimeOf, {R(Date(2000, 1, 1) + noon)}), 0.5 + 2 * HALF_SECOND, 1e-9);
    EXPECT_FALSE(errors.Saw("invalid date"));
}

TEST_F(DateBuiltins, TheStringFormsUseALocaleOfTheirOwn)
{
    test::ScopedEnvironment all("LC_ALL", "C");
    const double value = Call(F_DateCreateDateTime, {R(2000), R(1), R(2), R(3), R(4), R(5)});
    EXPECT_EQ(Text(F_DateDateTimeString, value), "Sun Jan  2 03:04:05 2000");
    EXPECT_EQ(Text(F_DateDateString, value), "01/02/00");
    EXPECT_EQ(Text(F_DateTimeString, value), "03:04:05");
    // With a null locale name, setlocale just reports the current setting and changes nothing.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C") << "the process locale is left alone";

    // Sits on top of the first override. The two end in reverse order, so "C" comes back first and
    // then the value from before the test.
    test::ScopedEnvironment unknown("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(Text(F_DateTimeString, value), "03:04:05") << "an unknown locale falls back to C";
}

TEST_F(DateBuiltins, TheTimezoneSwitch)
{
    EXPECT_EQ(Call(F_DateGetTimezone, {}), 0.0);
    // 0 stands for local time and 1 for UTC. The call itself answers 0, so the new setting has to
    // be read back.
    EXPECT_EQ(Call(F_DateSetTimezone, {R(1)}), 0.0);
    EXPECT_EQ(Call(F_DateGetTimezone, {}), 1.0);
    Call(F_DateSetTimezone, {R(0.4)});
    EXPECT_EQ(Call(F_DateGetTimezone, {}), 0.0) << "rounded to 0: local";
}

TEST_F(DateBuiltins, TheCurrentTimeAndToday)
{
    // Read before the call, so the built-in's value cannot be earlier; the two seconds leave room
    // for the clock moving on between the readings.
    const double before = Date_FromSeconds(std::time(nullptr));
    const double now = Call(F_DateCurrentDateTime, {});
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 2.0 / 86400.0);
    EXPECT_EQ(Call(F_DateIsToday, {R(now)}), 1.0);
    EXPECT_EQ(Call(F_DateIsToday, {R(now - 1)}), 0.0);
    // When a 29 February lies in between, 366 days lead to the same day and month a year later, so
    // the year has to count too.
    EXPECT_EQ(Call(F_DateIsToday, {R(now + 366)}), 0.0);
}

TEST_F(DateBuiltinsEast, LocalAndUtcTakeTheSameValueApartDifferently)
{
    const double local = Date(2000, 1, 1);
    // Local midnight is 15:00 UTC on the day before, so the stored value is 9 / 24 = 0.375 of a
    // day smaller than the UTC one.
    EXPECT_DOUBLE_EQ(local, 36526.0 - NINE_HOURS + HALF_SECOND);
    EXPECT_EQ(Call(F_DateGetDay, {R(local)}), 1.0);
    EXPECT_EQ(Call(F_DateGetHour, {R(local)}), 0.0);

    // The number itself stays the same; read as UTC it is now 31 December 1999, 15:00. A date
    // created from here on is taken as UTC and loses the nine-hour shift.
    Call(F_DateSetTimezone, {R(1)});
    EXPECT_EQ(Call(F_DateGetYear, {R(local)}), 1999.0);
    EXPECT_EQ(Call(F_DateGetHour, {R(local)}), 15.0);
    EXPECT_DOUBLE_EQ(Date(2000, 1, 1), 36526.0 + HALF_SECOND);
}

TEST_F(DateBuiltinsEast, ShiftingWorksInUtcWhateverTheSetting)
{
    // Midnight local on 1 February is 15:00 UTC on 31 January: a month on
    // in UTC is 3 March 15:00 UTC, 4 March local.
    const double value = Date(2021, 2, 1);
    // Shifted in local time, 1 February would simply have become 1 March, so the 4 gives away that
    // UTC was used.
    const double shifted = Call(F_DateIncMonth, {R(value), R(1)});
    EXPECT_EQ(Call(F_DateGetMonth, {R(shifted)}), 3.0);
    EXPECT_EQ(Call(F_DateGetDay, {R(shifted)}), 4.0);
}

TEST_F(DateBuiltinsEast, TheCurrentVariablesReadTheClockBySetting)
{
    // Connects the date code to the built-in variables' services; the ASSERT confirms that their
    // clock is the function called below.
    Date_Install();
    ASSERT_EQ(BuiltinVariableServices.currentTime, Date_CurrentTime);
    std::tm local{};
    std::tm utc{};
    Date_CurrentTime(&local);
    Date_SetTimezoneUtc(true);
    Date_CurrentTime(&utc);
    // The hours can lie on either side of midnight. Local 3 and UTC 18 give -15, and adding 24
    // before the second remainder turns that into 9.
    const int difference = ((local.tm_hour - utc.tm_hour) % 24 + 24) % 24;
    EXPECT_EQ(difference, 9);
}

} // namespace
