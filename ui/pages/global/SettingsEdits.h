#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class SettingsObject;

// Writes back only what the user changed on a settings page. Loading notes the value each control
// shows; applying writes a value only when it differs from that, so a stored value the control
// cannot show exactly (a clamped number, a truncated interval, an unknown choice) stays as it is
// unless the user edits it.
class SettingsEdits {
public:
    // settings may be null: nothing is read or written then.
    explicit SettingsEdits(SettingsObject *settings);

    SettingsObject *settings() const { return m_settings; }
    // The stored value of the key; invalid when there are no settings.
    QVariant value(const QString &key) const;

    // The control of the key now shows shown.
    void loaded(const QString &key, const QVariant &shown);
    // Writes value when it differs from what the control showed after loading (or after the
    // last write); true when it wrote.
    bool apply(const QString &key, const QVariant &value);
    // Whether value differs from what the control showed.
    bool changed(const QString &key, const QVariant &value) const;

private:
    SettingsObject *m_settings; // not owned
    QHash<QString, QVariant> m_shown;
};
