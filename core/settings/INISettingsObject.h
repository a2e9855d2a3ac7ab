#pragma once

#include "core/settings/IniStore.h"
#include "core/settings/SettingsObject.h"

#include <QStringList>

// Settings stored in one INI file. The file is loaded once; afterwards the map in memory is the
// authority and every stored change rewrites the whole file, unless saving is suspended.
// A file that exists but could not be loaded is never overwritten: before the first save it is
// moved aside under a new name, and the log says where.
class INISettingsObject : public SettingsObject {
    Q_OBJECT

public:
    // What reading a file gives, taken on any thread (a worker reading many files at once) and
    // handed to the constructor on the object's own.
    struct Loaded {
        IniStore store;
        // The file exists but could not be read.
        bool unreadable = false;
    };
    // Clears what a killed save left beside the file, then reads it.
    static Loaded load(const QString &path);

    INISettingsObject(const QString &path, QObject *parent = nullptr);
    // Reads nothing: loaded is what load(path) gave.
    INISettingsObject(const QString &path, Loaded loaded, QObject *parent = nullptr);
    // The first path is the file's; the others are its earlier names, preferred in order. When
    // the file does not exist, the first earlier one that does is copied to it.
    INISettingsObject(const QStringList &paths, QObject *parent = nullptr);

    bool reload() override;
    void suspendSave() override;
    void resumeSave() override;
    QVariant storedValue(const Setting &setting) const override;

    virtual QString storagePath() const;
    // The file is neither moved nor read again; the next save goes to the new path.
    virtual void setStoragePath(const QString &path);

    // A save that fails is reported to the user through the application's services.
    void saveNow();
    // The file exists but could not be read: what is in memory is not what the user stored.
    bool isUnreadable() const { return !m_unreadablePath.isEmpty(); }

public slots:
    void changeSetting(const Setting &setting, const QVariant &value) override;
    void resetSetting(const Setting &setting) override;

private:
    bool loadFile();
    bool setAsideUnreadableFile();

    IniStore m_ini;
    QString m_path;
    // The file that exists but failed to load, until it is loaded or set aside.
    QString m_unreadablePath;
    // A failed save was reported, and no save has worked since.
    bool m_saveFailureReported = false;
};
