#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

// Checks an ordering over a small set of values the way std::sort relies on it: less is
// irreflexive and asymmetric, ordered and unordered pairs chain transitively (a strict weak
// order), and equal holds exactly for the pairs less leaves unordered. Every pair is compared
// once into a table and every triple is checked from the table, so a few hundred values take
// well under a second.
namespace OrderCheck {

// The first broken rule, naming the values through describe; empty when there is none.
template <typename T, typename Less, typename Equal, typename Describe>
QString findViolation(const std::vector<T> &values, Less less, Equal equal, Describe describe)
{
    const std::size_t n = values.size();
    // -1: the row value is less, 1: the column value is less, 0: unordered.
    std::vector<signed char> order(n * n);
    const auto at = [&order, n](std::size_t i, std::size_t j) -> signed char & { return order[i * n + j]; };
    const auto show = [&](std::size_t i) { return describe(values[i]); };
    const auto relation = [](signed char step) { return QLatin1String(step < 0 ? "<" : "~"); };

    for (std::size_t i = 0; i < n; ++i) {
        if (less(values[i], values[i]))
            return QStringLiteral("%1 < itself").arg(show(i));
        if (!equal(values[i], values[i]))
            return QStringLiteral("%1 != itself").arg(show(i));
        for (std::size_t j = 0; j < i; ++j) {
            const bool below = less(values[i], values[j]);
            const bool above = less(values[j], values[i]);
            if (below && above)
                return QStringLiteral("%1 < %2 and %2 < %1").arg(show(i), show(j));
            at(i, j) = below ? -1 : (above ? 1 : 0);
            at(j, i) = static_cast<signed char>(-at(i, j));
            if (equal(values[i], values[j]) != (at(i, j) == 0))
                return QStringLiteral("%1 == %2 disagrees with <").arg(show(i), show(j));
        }
    }

    // a <= b and b <= c give a < c when either step is strict, else a ~ c.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const signed char first = at(i, j);
            if (first > 0)
                continue;
            for (std::size_t k = 0; k < n; ++k) {
                const signed char second = at(j, k);
                if (second <= 0 && at(i, k) != std::min(first, second))
                    return QStringLiteral("%1 %4 %2 %5 %3 but not %1 %6 %3")
                        .arg(show(i), show(j), show(k), relation(first), relation(second),
                             relation(std::min(first, second)));
            }
        }
    }
    return {};
}

// A text with its control characters and other invisible ones spelled out, for failure messages.
inline QString visible(const QString &text)
{
    QString shown = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.isPrint() && c != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown + u'"';
}

} // namespace OrderCheck
