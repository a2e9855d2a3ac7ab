/*
 * Each factory returns a closure that owns its own copy of the arguments, so a filter stays usable
 * after the values it was built from are gone and can itself go into the list of another filter.
 */
#include "core/text/Filters.h"

namespace Filters {

Filter equals(const QString &value)
{
    return [value](const QString &text) { return text == value; };
}

Filter equalsAny(QStringList values)
{
    return [values = std::move(values)](const QString &text) { return values.isEmpty() || values.contains(text); };
}

Filter equalsOrEmpty(const QString &value)
{
    return [value](const QString &text) { return text.isEmpty() || text == value; };
}

Filter startsWith(const QString &prefix)
{
    return [prefix](const QString &text) { return text.startsWith(prefix, Qt::CaseSensitive); };
}

Filter regexp(QRegularExpression expression)
{
    return [expression = std::move(expression)](const QString &text) { return expression.match(text).hasMatch(); };
}

Filter any(QList<Filter> filters)
{
    return [filters = std::move(filters)](const QString &text) {
        // Each entry must hold a callable, since calling an empty std::function throws
        // std::bad_function_call.
        for (const Filter &filter : filters) {
            if (filter(text))
                return true;
        }
        return false;
    };
}

} // namespace Filters
