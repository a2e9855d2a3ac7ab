#pragma once

#include <QString>

// The tool tip of a row of a pack list: the description, shortened when long.
namespace PackToolTip {

// Descriptions of up to 100 characters stay whole. A longer one keeps what its first 97
// characters hold, before their last "<br>" and cut at their last space, followed by "...".
QString fromDescription(const QString &description);

} // namespace PackToolTip
