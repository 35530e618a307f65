#pragma once

// The figures the proprietor screens show, worked out from a report's values: whole percentages, the short
// amounts of the home fee card, today's attendance headline and the fee collection band of a class.

#include <QString>
#include <optional>

namespace zorvi::proprietor {

struct AttendanceSnapshot;
struct ClassCollection;

// "₦" and the amount rounded to whole naira, grouped by commas; the minus after the sign (₦-2,500).
QString formatNaira(double amount);
// A whole number, halves away from zero: 33.5 -> "34", -0.5 -> "-1".
QString wholeNumberText(double value);
// "95%": the value rounded to a whole number (halves away from zero), not clamped.
QString wholePercentText(double percent);
// The home fee card's amount without the naira sign: "2.5M" from a million, "1000k" from a thousand (the
// unrounded amount decides), else a whole number without grouping (negative amounts always).
QString shortAmount(double amount);
// (present + late) of marked, in percent clamped to 0..100; none when nothing is marked yet.
std::optional<double> attendancePercent(const AttendanceSnapshot& snapshot);

enum class CollectionBand { NoFeesSet, Good, Warning, Bad };
// No fees set when nothing is expected; else by the sent percentage: 70 and up good, 40 and up warning.
CollectionBand collectionBand(const ClassCollection& collection);
// A share of 0..1 for a progress bar from a percentage.
double percentShare(double percent);

}  // namespace zorvi::proprietor
