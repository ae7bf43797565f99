// The date and time built-ins. Scripts hold a date as one real, the
// date-time value: days since 30 December 1899, 00:00 UTC, with the time of
// day as the fraction (the Unix epoch is 25569). Values are created and
// taken apart in local time or UTC as the timezone setting says; shifting
// always works in UTC. Main thread only.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>
#include <ctime>
#include <optional>

/// The date-time value of the Unix epoch.
constexpr double DATE_UNIX_EPOCH = 25569.0;

/// The value of `seconds` since the Unix epoch: (s + 0.5) / 86400 + 25569,
/// the half second keeping the value inside its second.
double Date_FromSeconds(int64_t seconds);
/// The seconds since the Unix epoch of a value, truncated toward zero;
/// nothing for a value that is not finite or lies too far off.
std::optional<int64_t> Date_ToSeconds(double value);
/// The value taken apart in UTC or local time; false for a value before the
/// Unix epoch or one the calendar cannot hold.
bool Date_TakeApart(double value, bool utc, std::tm* out);

/// The timezone setting: true for UTC, false for local time.
bool Date_TimezoneIsUtc();
void Date_SetTimezoneUtc(bool utc);

/// The current time taken apart as the timezone setting says: the service
/// behind current_year ... current_second.
void Date_CurrentTime(std::tm* out);
/// The start of a run: the timezone back to local, and Date_CurrentTime
/// installed as the built-in variables' clock.
void Date_Install();

#define DATE_BUILTIN(name)                                                                                             \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// date_current_datetime(), date_current_date(), date_current_time(): all
/// the value of the current time.
DATE_BUILTIN(F_DateCurrentDateTime);
/// date_create_datetime(y, mo, d, h, mi, s): the year rounded (below 1900
/// counts as 1900), the rest truncated. A time before 1970 in the chosen
/// zone reports "invalid date conversion - dates earlier than 1 Jan 1970
/// will be incorrect" (not fatal) and answers -1.
DATE_BUILTIN(F_DateCreateDateTime);
/// date_create_date(y, mo, d): all rounded; midnight. As above before 1970.
DATE_BUILTIN(F_DateCreateDate);
/// date_create_time(h, mi, s): all rounded; the time as a fraction of day 0
/// ((seconds of the day + 0.5) / 86400), whatever the timezone.
DATE_BUILTIN(F_DateCreateTime);
/// date_valid_datetime/date/time: 1 when exactly the right number of Real
/// whole-number arguments form a valid date (1970 or later) and/or time.
DATE_BUILTIN(F_DateValidDateTime);
DATE_BUILTIN(F_DateValidDate);
DATE_BUILTIN(F_DateValidTime);
/// date_inc_*(value, amount): the value moved in UTC, overflowing fields
/// normalised; -1 when the value or the result lies before 1970. Years,
/// months, hours, minutes and seconds by round(amount), weeks by 7 ×
/// round(amount) days, days by trunc(amount).
DATE_BUILTIN(F_DateIncYear);
DATE_BUILTIN(F_DateIncMonth);
DATE_BUILTIN(F_DateIncWeek);
DATE_BUILTIN(F_DateIncDay);
DATE_BUILTIN(F_DateIncHour);
DATE_BUILTIN(F_DateIncMinute);
DATE_BUILTIN(F_DateIncSecond);
/// date_get_year ... date_get_weekday(value): the field; -1 when the value
/// cannot be taken apart. The week is the day of the year from 0 over 7.
DATE_BUILTIN(F_DateGetYear);
DATE_BUILTIN(F_DateGetMonth);
DATE_BUILTIN(F_DateGetWeek);
DATE_BUILTIN(F_DateGetDay);
DATE_BUILTIN(F_DateGetHour);
DATE_BUILTIN(F_DateGetMinute);
DATE_BUILTIN(F_DateGetSecond);
DATE_BUILTIN(F_DateGetWeekday);
/// date_get_day_of_year (1 for 1 January), hour, minute and second of the
/// year; 0 when the value cannot be taken apart.
DATE_BUILTIN(F_DateGetDayOfYear);
DATE_BUILTIN(F_DateGetHourOfYear);
DATE_BUILTIN(F_DateGetMinuteOfYear);
DATE_BUILTIN(F_DateGetSecondOfYear);
/// date_*_span(a, b): abs(a − b) in the unit. date_day_span reads strings
/// as numbers.
DATE_BUILTIN(F_DateYearSpan);
DATE_BUILTIN(F_DateMonthSpan);
DATE_BUILTIN(F_DateWeekSpan);
DATE_BUILTIN(F_DateDaySpan);
DATE_BUILTIN(F_DateHourSpan);
DATE_BUILTIN(F_DateMinuteSpan);
DATE_BUILTIN(F_DateSecondSpan);
/// date_compare_datetime/date/time(a, b): -1, 0 or 1 on the values, their
/// whole days, or their signed fractions.
DATE_BUILTIN(F_DateCompareDateTime);
DATE_BUILTIN(F_DateCompareDate);
DATE_BUILTIN(F_DateCompareTime);
/// date_date_of(value): trunc(value); date_time_of(value): its signed
/// fraction.
DATE_BUILTIN(F_DateDateOf);
DATE_BUILTIN(F_DateTimeOf);
/// date_datetime_string, date_date_string, date_time_string(value): "%c",
/// "%x", "%X" in the user's locale; "invalid time" when the value cannot be
/// taken apart.
DATE_BUILTIN(F_DateDateTimeString);
DATE_BUILTIN(F_DateDateString);
DATE_BUILTIN(F_DateTimeString);
/// date_days_in_month (0 when the value cannot be taken apart),
/// date_days_in_year (365 then), date_leap_year (0 then).
DATE_BUILTIN(F_DateDaysInMonth);
DATE_BUILTIN(F_DateDaysInYear);
DATE_BUILTIN(F_DateLeapYear);
/// date_is_today(value): 1 when year, month and day of the year match the
/// current time's, both taken apart by the timezone setting.
DATE_BUILTIN(F_DateIsToday);
/// date_set_timezone(zone): local for round(zone) = 0, else UTC; 0.
DATE_BUILTIN(F_DateSetTimezone);
/// date_get_timezone(): 0 local, 1 UTC.
DATE_BUILTIN(F_DateGetTimezone);

#undef DATE_BUILTIN
