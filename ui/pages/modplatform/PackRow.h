#pragma once

#include <QModelIndex>
#include <QString>
#include <QVariant>

#include <optional>

// What a row of every pack list answers alike, whatever record the platform keeps.
namespace PackRow {

// The answer for an index that names no row of a list of count rows: the text
// "INVALID INDEX <row>"; nothing for a row of the list.
std::optional<QVariant> outside(const QModelIndex &index, qsizetype count);

// The delegate's title, description and installed mark, the row's size and its tool tip (the
// description shortened, shown as text), from the pack's name and description; nothing for the
// other roles, which the platform answers.
std::optional<QVariant> common(int role, const QString &name, const QString &description);

} // namespace PackRow
