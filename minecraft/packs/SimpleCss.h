#pragma once

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// The style-sheet-like descriptor of a nil mod: rule blocks of "property: value;" declarations.
// The expressions are built once before main and only read afterwards, so parses on several
// threads may share them.
namespace SimpleCss {

// One rule: capture 1 the selector (an optional '@' and word characters, without a leading '#'
// or '.'), capture 2 the body up to the first '}'. The dot matches line breaks.
extern const QRegularExpression ruleRegex;

// One declaration inside a body: capture 1 the property; the value is capture 2 (double-quoted),
// 3 (single-quoted) or 4 (bare). A quote after a backslash does not close a quoted value.
extern const QRegularExpression declarationRegex;

// Values by "selector.property", in the order they appear in the text.
using Declarations = QMap<QString, QStringList>;

// Every declaration of every rule of the text; text that matches neither is ignored.
Declarations parse(const QString &text);

// The last value listed under the key; none when the key is absent or has no value.
std::optional<QString> lastValue(const Declarations &declarations, const QString &key);

} // namespace SimpleCss
