#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class OverrideSetting;
class PassthroughSetting;
class Setting;

// A registry of settings by id, with an abstract storage behind it. Its signals repeat those of
// every registered setting, after the storage has taken the change. Settings are only ever
// added; they live as long as someone holds a shared reference.
// Belongs to one thread and takes no locks.
class SettingsObject : public QObject {
    Q_OBJECT

public:
    explicit SettingsObject(QObject *parent = nullptr);
    ~SettingsObject() override;

    // Null for an empty ids list or an id that is already registered.
    std::shared_ptr<Setting> registerSettingKeys(const QStringList &ids, const QVariant &defaultValue = {});
    std::shared_ptr<Setting> registerSettingKey(const QString &id, const QVariant &defaultValue = {});
    // Registered under the id of other; other stays registered where it is.
    std::shared_ptr<OverrideSetting> registerOverrideOf(const std::shared_ptr<Setting> &other,
                                                        const std::shared_ptr<Setting> &gate);
    // gate may be null: the passthrough then never keeps a value of its own.
    std::shared_ptr<PassthroughSetting> registerPassthroughOf(const std::shared_ptr<Setting> &other,
                                                              const std::shared_ptr<Setting> &gate);

    // Only an id finds a setting, never one of its older names.
    std::shared_ptr<Setting> findSetting(const QString &id) const;
    std::shared_ptr<Setting> findOrRegister(const QString &id, const QVariant &defaultValue);

    // Invalid for an id that is not registered.
    QVariant value(const QString &id) const;
    bool setValue(const QString &id, const QVariant &value);
    void resetValue(const QString &id);

    // Sets every setting to its current value again; passthroughs thereby write through.
    virtual bool reload();
    // Callers changing many settings at once hold saving back meanwhile, also when they fail.
    virtual void suspendSave() = 0;
    virtual void resumeSave() = 0;

public slots:
    virtual void changeSetting(const Setting &setting, const QVariant &value) = 0;
    virtual void resetSetting(const Setting &setting) = 0;

public:
    // Invalid when nothing is stored for the setting.
    virtual QVariant storedValue(const Setting &setting) const = 0;

signals:
    void SettingChanged(const Setting &setting, const QVariant &value);
    void settingReset(const Setting &setting);

protected:
    bool containsSetting(const QString &id) const { return m_settings.contains(id); }

    bool m_saveSuspended = false;
    bool m_savePending = false;

private:
    bool isFreeId(const QString &id) const;
    void adopt(const std::shared_ptr<Setting> &setting);

    QMap<QString, std::shared_ptr<Setting>> m_settings;
};
