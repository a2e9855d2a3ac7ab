#pragma once

#include <QList>
#include <QString>

// Where a shortcut to an instance was placed. The number is what the instance's "shortcuts"
// setting stores.
enum class ShortcutTarget : quint8 {
    Desktop = 0,
    Applications = 1,
    Other = 2, // a place the user chose
};

// One shortcut file that was made to launch an instance, as the instance's settings record it.
struct InstanceShortcut {
    QString name;
    QString filePath; // absolute
    ShortcutTarget target = ShortcutTarget::Desktop;

    bool operator==(const InstanceShortcut &) const = default;

    // The well-formed records of the stored JSON text, in stored order; malformed ones (and a text
    // that is no JSON array, the empty default included) are left out without a word.
    static QList<InstanceShortcut> listFromText(const QString &text);
    // The compact JSON array the setting stores.
    static QString listToText(const QList<InstanceShortcut> &shortcuts);

    // Whether the launcher may remove this file along with the instance whose uuid is given: the
    // record arrives with imported instances, so it must name a plain file that this program
    // wrote as a shortcut launching exactly that instance, in the place its target says. Never a
    // folder, a link or someone else's file. Otherwise false, with the reason in why.
    bool isLauncherOf(const QString &instanceUuid, QString *why = nullptr) const;
};
