#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

// Predicates over texts (mostly relative paths), made to be combined.
namespace Filters {

using Filter = std::function<bool(const QString &)>;

// True for exactly that text.
Filter equals(const QString &value);
// True for any of the values, case-sensitive; an empty list takes every text.
Filter equalsAny(QStringList values);
// True for the empty text and for exactly that text.
Filter equalsOrEmpty(const QString &value);
// True for texts that start with the prefix, case-sensitive.
Filter startsWith(const QString &prefix);
// True for texts in which the expression matches anywhere (not anchored).
Filter regexp(QRegularExpression expression);
// True at the first filter of the list that is true; false for an empty list.
Filter any(QList<Filter> filters);

} // namespace Filters
