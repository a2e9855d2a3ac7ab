#pragma once

#include <QString>

// Duration texts shown to the user. Stateless; safe on any thread.
namespace Time {

// Play time: "%1min %2s" below an hour, "%1h %2min" below a day (or always, without days),
// "%1d %2h %3min" beyond. Whole seconds.
QString formatDuration(qint64 seconds, bool withoutDays);

// Remaining time of a transfer: "1days  2h  3m  4s", " 5s", "250ms"; negative values begin
// with "-".
QString formatSeconds(double seconds);

} // namespace Time
