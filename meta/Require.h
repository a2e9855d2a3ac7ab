#pragma once

#include <QMetaType>
#include <QString>

#include <set>

namespace Meta {

// One requirement of a component version on another component. Requirements are kept in an
// ordered set that holds one record per uid: order and equality look at the uid alone, so two
// sets that name the same components compare equal whatever versions they ask for.
struct Require {
    QString uid;
    QString equals;   // an exact version; may be empty
    QString suggests; // a preferred version; may be empty

    friend bool operator<(const Require &left, const Require &right) { return left.uid < right.uid; }
    friend bool operator==(const Require &left, const Require &right) { return left.uid == right.uid; }
};

using RequireSet = std::set<Require>;

} // namespace Meta

Q_DECLARE_METATYPE(std::set<Meta::Require>)
