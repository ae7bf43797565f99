/*
 * Turns script date values into calendar fields and back, and builds the date built-ins on that.
 * Date_TakeApart makes a std::tm of a value through Date_ToSeconds; Seconds followed by
 * Date_FromSeconds goes the other way. Creating, reading and formatting dates follow the shared
 * flag g_timezoneUtc, while Shift works in UTC whatever the flag says. Spans and comparisons work
 * on the numbers directly and need no calendar. Date_Install resets the flag and hooks up the
 * clock, so a timezone set before it is lost.
 */
#include "Files/Function/Function_Date.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/Maths.h"

#include <cmath>
#include <limits>
#include <locale.h>

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;
// Seconds far enough out to hold every year the calendar functions take,
// near enough that the product stays exact in a double.
constexpr double SECONDS_LIMIT = 9.0e15;

// Plain state without a lock. It changes how values are built and shown, not the values scripts
// already hold, which count from a UTC day.
bool g_timezoneUtc = false;

const int32_t MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int64_t year, int32_t month) // month 0 to 11
{
    // The month indexes the table unchecked, so callers must have it within 0 to 11; a tm filled
    // by the C library does.
    return month == 1 && IsLeapYear(year) ? 29 : MONTH_DAYS[month];
}

// The seconds of broken-down time, in UTC or local time (daylight saving
// left to the run-time); nothing for a time before the Unix epoch.
std::optional<int64_t> Seconds(std::tm parts, bool utc)
{
    // -1 lets mktime decide whether daylight saving applies; the 0 of an empty tm would claim
    // standard time and could shift summer dates by an hour.
    parts.tm_isdst = -1;
    const time_t seconds = utc ? timegm(&parts) : mktime(&parts);
    // Both calls answer -1 on failure, so this test covers a failed conversion as well as an early
    // date. They also carry overflowing fields: month 13 of 2023 becomes January 2024.
    if (seconds < 0)
        return std::nullopt;
    return static_cast<int64_t>(seconds);
}

double Argument(int argc, const ScriptValue* args, int index)
{
    return LooseReal(argc, args, index);
}

// A value taken apart by the timezone setting.
bool TakeApartBySetting(int argc, const ScriptValue* args, std::tm* parts)
{
    return Date_TakeApart(Argument(argc, args, 0), g_timezoneUtc, parts);
}

void Create(ScriptValue* result, std::tm parts)
{
    std::optional<int64_t> seconds = Seconds(parts, g_timezoneUtc);
    if (!seconds) {
        ReportError("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect", false);
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, Date_FromSeconds(*seconds));
}

// An argument that is a Real holding a whole number, as an integer.
bool WholeReal(const ScriptValue& arg, int64_t* out)
{
    // The kind is tested before the number is read. A Real 12 passes and 12.5 does not; the bound
    // keeps the cast within int64_t.
    if (arg.Kind() != VALUE_REAL || !std::isfinite(arg.real) || std::trunc(arg.real) != arg.real ||
        std::fabs(arg.real) > 1.0e9)
        return false;
    *out = static_cast<int64_t>(arg.real);
    return true;
}

bool ValidDate(int64_t year, int64_t month, int64_t day)
{
    // The month is checked before DaysInMonth uses it as an index, so the order of these tests
    // matters. 29 February passes for 2024 and fails for 2023.
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, static_cast<int32_t>(month - 1));
}

bool ValidTime(int64_t hour, int64_t minute, int64_t second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Reads `count` whole-number Real arguments; false unless exactly that many
// came and each is one.
bool WholeArguments(int argc, const ScriptValue* args, int count, int64_t* out)
{
    if (argc != count)
        return false;
    // On failure out may be partly filled; callers join this with && so that they read it after
    // success.
    for (int i = 0; i < count; ++i)
        if (!WholeReal(args[i], &out[i]))
            return false;
    return true;
}

enum class Field
{
    YEAR,
    MONTH,
    DAY,
    HOUR,
    MINUTE,
    SECOND
};

// Moves the value by `amount` of the field in UTC.
void Shift(ScriptValue* result, int argc, const ScriptValue* args, Field field, double amount)
{
    // Changes one field and lets timegm carry the overflow: 31 January 2023 plus one month becomes
    // 31 February, which comes out as 3 March 2023. The result is rebuilt from whole seconds, so a
    // fraction of a second in the value is not kept.
    std::tm parts{};
    if (!Date_TakeApart(Argument(argc, args, 0), true, &parts) || !std::isfinite(amount) || std::fabs(amount) > 1.0e9) {
        SetReal(result, -1.0);
        return;
    }
    int* target = nullptr;
    switch (field) {
    case Field::YEAR:
        target = &parts.tm_year;
        break;
    case Field::MONTH:
        target = &parts.tm_mon;
        break;
    case Field::DAY:
        target = &parts.tm_mday;
        break;
    case Field::HOUR:
        target = &parts.tm_hour;
        break;
    case Field::MINUTE:
        target = &parts.tm_min;
        break;
    case Field::SECOND:
        target = &parts.tm_sec;
        break;
    }
    // With amount held to 1.0e9 the sum cannot overflow in 64 bits; the range test is needed
    // because the tm field is an int.
    const int64_t moved = static_cast<int64_t>(*target) + static_cast<int64_t>(amount);
    if (moved < std::numeric_limits<int>::min() || moved > std::numeric_limits<int>::max()) {
        SetReal(result, -1.0);
        return;
    }
    *target = static_cast<int>(moved);
    std::optional<int64_t> seconds = Seconds(parts, true);
    SetReal(result, seconds ? Date_FromSeconds(*seconds) : -1.0);
}

double Rounded(int argc, const ScriptValue* args, int index)
{
    return RoundHalfEven(Argument(argc, args, index));
}

// A field of the value taken apart by the setting, or `fallback`.
template <typename Pick> void Get(ScriptValue* result, int argc, const ScriptValue* args, double fallback, Pick pick)
{
    std::tm parts{};
    SetReal(result, TakeApartBySetting(argc, args, &parts) ? static_cast<double>(pick(parts)) : fallback);
}

double HourOfYear(const std::tm& parts)
{
    // tm_yday counts from 0: 1 February 05:00 is day 31, giving 31 * 24 + 5 = 749.
    return static_cast<double>(parts.tm_yday) * 24.0 + parts.tm_hour;
}

double MinuteOfYear(const std::tm& parts)
{
    return HourOfYear(parts) * 60.0 + parts.tm_min;
}

void Span(ScriptValue* result, int argc, const ScriptValue* args, double scale)
{
    SetReal(result, std::fabs(Argument(argc, args, 0) - Argument(argc, args, 1)) * scale);
}

double Compare(double a, double b)
{
    // Equality is exact, with no tolerance. A NaN on either side fails both tests and gives -1.
    if (a == b)
        return 0.0;
    return a > b ? 1.0 : -1.0;
}

double Fraction(double value)
{
    double whole;
    // modf keeps the sign, so -1.25 gives -0.25; the whole part is dropped.
    return std::modf(value, &whole);
}

// The value formatted in the user's locale, through a locale object of this
// call alone: the process locale stays "C" for every other thread.
void Format(ScriptValue* result, int argc, const ScriptValue* args, const char* format)
{
    std::tm parts{};
    if (!TakeApartBySetting(argc, args, &parts)) {
        *result = MakeString("invalid time");
        return;
    }
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // newlocale fails when the environment names a locale the system lacks; the C locale then
    // takes its place.
    if (locale == static_cast<locale_t>(0))
        locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char text[1024];
    size_t length = 0;
    if (locale != static_cast<locale_t>(0)) {
        length = strftime_l(text, sizeof text, format, &parts, locale);
        freelocale(locale);
    }
    // strftime_l returns 0 when the text does not fit and leaves the buffer undefined, so ending
    // it at length turns that case, and a failure of both locales, into an empty string.
    text[length] = '\0';
    *result = MakeString(text);
}

} // namespace

double Date_FromSeconds(int64_t seconds)
{
    // The half second lets Date_ToSeconds recover the same number: second 0 becomes about
    // 25569.0000058, which multiplies back to roughly 0.5 and truncates to 0. Without it, rounding
    // in the division could land just below a whole second and lose one.
    return (static_cast<double>(seconds) + 0.5) / SECONDS_PER_DAY + DATE_UNIX_EPOCH;
}

std::optional<int64_t> Date_ToSeconds(double value)
{
    const double seconds = (value - DATE_UNIX_EPOCH) * SECONDS_PER_DAY;
    // Converting a NaN or an out-of-range double to int64_t is undefined, so these are turned away
    // before the cast.
    if (!std::isfinite(seconds) || std::fabs(seconds) > SECONDS_LIMIT)
        return std::nullopt;
    return static_cast<int64_t>(seconds);
}

bool Date_TakeApart(double value, bool utc, std::tm* out)
{
    std::optional<int64_t> seconds = Date_ToSeconds(value);
    if (!seconds || *seconds < 0)
        return false;
    const time_t time = static_cast<time_t>(*seconds);
    // The _r forms write to the caller's tm and return null when the year does not fit, so out may
    // be relied on after true alone.
    return (utc ? gmtime_r(&time, out) : localtime_r(&time, out)) != nullptr;
}

bool Date_TimezoneIsUtc()
{
    return g_timezoneUtc;
}

void Date_SetTimezoneUtc(bool utc)
{
    g_timezoneUtc = utc;
}

void Date_CurrentTime(std::tm* out)
{
    const time_t now = std::time(nullptr);
    if (g_timezoneUtc)
        gmtime_r(&now, out);
    else
        localtime_r(&now, out);
}

void Date_Install()
{
    g_timezoneUtc = false;
    BuiltinVariableServices.currentTime = Date_CurrentTime;
}

void F_DateCurrentDateTime(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // No timezone is applied: the value counts from UTC, and local time enters when it is taken
    // apart.
    SetReal(result, Date_FromSeconds(static_cast<int64_t>(std::time(nullptr))));
}

void F_DateCreateDateTime(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    std::tm parts{};
    const int32_t year = RoundToInt32(Argument(argc, args, 0));
    // tm_year counts from 1900 and tm_mon from 0. Fields beyond their range are left to Seconds to
    // carry, so day 0 means the last day of the month before.
    parts.tm_year = year < 1900 ? 0 : year - 1900;
    parts.tm_mon = TruncateToInt32(Argument(argc, args, 1)) - 1;
    parts.tm_mday = TruncateToInt32(Argument(argc, args, 2));
    parts.tm_hour = TruncateToInt32(Argument(argc, args, 3));
    parts.tm_min = TruncateToInt32(Argument(argc, args, 4));
    parts.tm_sec = TruncateToInt32(Argument(argc, args, 5));
    Create(result, parts);
}

void F_DateCreateDate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The time fields stay 0 from the initialiser, which is midnight in the zone of the setting.
    // Years below 1900 are not raised here, unlike in F_DateCreateDateTime.
    std::tm parts{};
    parts.tm_year = RoundToInt32(Argument(argc, args, 0)) - 1900;
    parts.tm_mon = RoundToInt32(Argument(argc, args, 1)) - 1;
    parts.tm_mday = RoundToInt32(Argument(argc, args, 2));
    Create(result, parts);
}

void F_DateCreateTime(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // 6, 30, 0 gives 23400 seconds and (23400 + 0.5) / 86400, about 0.270839. This bypasses
    // Create, so neither the timezone nor the 1970 limit applies.
    const double seconds = Rounded(argc, args, 0) * 3600.0 + Rounded(argc, args, 1) * 60.0 + Rounded(argc, args, 2);
    SetReal(result, (seconds + 0.5) / SECONDS_PER_DAY);
}

void F_DateValidDateTime(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int64_t v[6];
    // WholeArguments must come first: v is uninitialised until it succeeds, and && stops the reads
    // after a failure.
    const bool valid = WholeArguments(argc, args, 6, v) && ValidDate(v[0], v[1], v[2]) && ValidTime(v[3], v[4], v[5]);
    SetReal(result, valid ? 1.0 : 0.0);
}

void F_DateValidDate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int64_t v[3];
    SetReal(result, WholeArguments(argc, args, 3, v) && ValidDate(v[0], v[1], v[2]) ? 1.0 : 0.0);
}

void F_DateValidTime(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int64_t v[3];
    SetReal(result, WholeArguments(argc, args, 3, v) && ValidTime(v[0], v[1], v[2]) ? 1.0 : 0.0);
}

void F_DateIncYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Shift(result, argc, args, Field::YEAR, Rounded(argc, args, 1));
}

void F_DateIncMonth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Shift(result, argc, args, Field::MONTH, Rounded(argc, args, 1));
}

void F_DateIncWeek(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Shift's bound applies to the days, so an amount beyond about 142 million weeks answers -1.
    Shift(result, argc, args, Field::DAY, 7.0 * Rounded(argc, args, 1));
}

void F_DateIncDay(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Truncation drops a part of a day in both directions: 1.9 moves by 1 and -1.9 by -1.
    Shift(result, argc, args, Field::DAY, std::trunc(Argument(argc, args, 1)));
}

void F_DateIncHour(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Shift(result, argc, args, Field::HOUR, Rounded(argc, args, 1));
}

void F_DateIncMinute(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Shift(result, argc, args, Field::MINUTE, Rounded(argc, args, 1));
}

void F_DateIncSecond(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Shift(result, argc, args, Field::SECOND, Rounded(argc, args, 1));
}

void F_DateGetYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_year + 1900; });
}

void F_DateGetMonth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_mon + 1; });
}

void F_DateGetWeek(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Integer division: 1 to 7 January give 0, and 31 December gives 52 (364 / 7 or 365 / 7).
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_yday / 7; });
}

void F_DateGetDay(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_mday; });
}

void F_DateGetHour(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_hour; });
}

void F_DateGetMinute(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_min; });
}

void F_DateGetSecond(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_sec; });
}

void F_DateGetWeekday(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, -1.0, [](const std::tm& t) { return t.tm_wday; });
}

void F_DateGetDayOfYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // 0 lies outside the valid range of 1 to 366, so it marks failure clearly; in the hour, minute
    // and second forms below, 0 is also the start of the year.
    Get(result, argc, args, 0.0, [](const std::tm& t) { return t.tm_yday + 1; });
}

void F_DateGetHourOfYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, 0.0, HourOfYear);
}

void F_DateGetMinuteOfYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, 0.0, MinuteOfYear);
}

void F_DateGetSecondOfYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, 0.0, [](const std::tm& t) { return MinuteOfYear(t) * 60.0 + t.tm_sec; });
}

void F_DateYearSpan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The factor is 1 / 365.25 as a double, so 365 days count as about 0.9993 years.
    Span(result, argc, args, 0.0027378507871321013);
}

void F_DateMonthSpan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // 12 / 365.25, a month of 30.4375 days; 31 days count as about 1.0185.
    Span(result, argc, args, 0.03285420944558522);
}

void F_DateWeekSpan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Span(result, argc, args, 0.14285714285714285);
}

void F_DateDaySpan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Read with ValueToReal instead of Argument, and a missing argument counts as 0, so one
    // argument alone gives its absolute value.
    const double a = argc > 0 ? ValueToReal(args[0]) : 0.0;
    const double b = argc > 1 ? ValueToReal(args[1]) : 0.0;
    SetReal(result, std::fabs(a - b));
}

void F_DateHourSpan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Span(result, argc, args, 24.0);
}

void F_DateMinuteSpan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Span(result, argc, args, 1440.0);
}

void F_DateSecondSpan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Span(result, argc, args, SECONDS_PER_DAY);
}

void F_DateCompareDateTime(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Compare(Argument(argc, args, 0), Argument(argc, args, 1)));
}

void F_DateCompareDate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Days are cut at 00:00 UTC, so two times on the same local day can compare as different.
    SetReal(result, Compare(std::trunc(Argument(argc, args, 0)), std::trunc(Argument(argc, args, 1))));
}

void F_DateCompareTime(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Compare(Fraction(Argument(argc, args, 0)), Fraction(Argument(argc, args, 1))));
}

void F_DateDateOf(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, std::trunc(Argument(argc, args, 0)));
}

void F_DateTimeOf(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Fraction(Argument(argc, args, 0)));
}

void F_DateDateTimeString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Format(result, argc, args, "%c");
}

void F_DateDateString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Format(result, argc, args, "%x");
}

void F_DateTimeString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Format(result, argc, args, "%X");
}

void F_DateDaysInMonth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // 1900LL makes the sum 64-bit, so a tm_year near the int limit does not overflow. tm_mon
    // already counts from 0, as DaysInMonth expects.
    Get(result, argc, args, 0.0, [](const std::tm& t) { return DaysInMonth(t.tm_year + 1900LL, t.tm_mon); });
}

void F_DateDaysInYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, 365.0, [](const std::tm& t) { return IsLeapYear(t.tm_year + 1900LL) ? 366 : 365; });
}

void F_DateLeapYear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Get(result, argc, args, 0.0, [](const std::tm& t) { return IsLeapYear(t.tm_year + 1900LL) ? 1 : 0; });
}

void F_DateIsToday(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    std::tm parts{};
    std::tm now{};
    Date_CurrentTime(&now);
    // Both sides were taken apart under the same flag, so the days compare in one zone. The &&
    // keeps parts from being compared after a failed conversion.
    const bool today = TakeApartBySetting(argc, args, &parts) && parts.tm_year == now.tm_year &&
                       parts.tm_mon == now.tm_mon && parts.tm_yday == now.tm_yday;
    SetReal(result, today ? 1.0 : 0.0);
}

void F_DateSetTimezone(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    g_timezoneUtc = Rounded(argc, args, 0) != 0.0;
    SetReal(result, 0.0);
}

void F_DateGetTimezone(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, g_timezoneUtc ? 1.0 : 0.0);
}
