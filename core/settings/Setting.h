#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class SettingsObject;

// One configurable value. The first id is its key in the settings object; the later ones are
// old names under which an older file may still hold the value, earlier ones preferred.
// A setting never stores anything itself: set and reset only announce the request, and the
// settings object that registered it stores or removes the value.
class Setting : public QObject {
    Q_OBJECT

public:
    explicit Setting(const QStringList &ids, const QVariant &defaultValue = {});

    virtual QString id() const;
    virtual QStringList iniKeys() const;
    virtual QVariant currentValue() const;
    virtual QVariant defaultValue() const;

public slots:
    virtual void set(const QVariant &value);
    virtual void reset();

signals:
    void SettingChanged(const Setting &setting, const QVariant &value);
    void settingReset(const Setting &setting);

private:
    friend class SettingsObject;

    // Not owned. Null until registered, and again once the settings object is gone.
    QPointer<SettingsObject> m_storage;
    QStringList m_ids;
    QVariant m_defaultValue;
};
