#pragma once

#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "tests/common/TestServices.h"
#include "tests/common/WorkingFolderScope.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/pages/global/SettingsPrompts.h"
#include "ui/themes/ThemeRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// The program around a settings page: global settings in a file of their own with the keys
// given, the services and page host of a test, and the boxes and choosers answered by script.
class SettingsPageFixture : public SettingsPagesHost {
public:
    using Keys = QList<QPair<const char *, QVariant>>;

    explicit SettingsPageFixture(const Keys &keys)
    {
        settings = std::make_unique<INISettingsObject>(dir.filePath(QStringLiteral("settings.cfg")));
        for (const auto &[id, value] : keys)
            settings->registerSettingKey(QLatin1String(id), value);
        services.settings = settings.get();
        SettingsPagesHost::install(this);
    }
    ~SettingsPageFixture() override
    {
        ownedThemes.reset();
        inFolder.reset();
        SettingsPagesHost::install(nullptr);
        // A theme applied by the test goes with it.
        qApp->setStyleSheet(m_styleSheet);
        QApplication::setPalette(m_palette);
    }

    // A theme registry over the working folder's theme folders, the host's until the fixture goes.
    ThemeRegistry &loadThemes()
    {
        ownedThemes = std::make_unique<ThemeRegistry>();
        themes = ownedThemes.get();
        return *ownedThemes;
    }

    // The canonical path of the test's folder.
    QString root() const { return QDir(dir.path()).canonicalPath(); }
    // Makes the folder below the test's folder the working folder, as the data folder is, until
    // the fixture goes.
    bool enter(const QString &relative)
    {
        const QString path = root() + '/' + relative;
        inFolder = std::make_unique<WorkingFolderScope>(QDir().mkpath(path) ? path : QString());
        return inFolder->entered();
    }

    // The value as the program reads the file now: a settings object of its own, with the
    // key's default where the file does not hold it.
    QVariant stored(const QString &key) const
    {
        INISettingsObject fresh(settingsPath());
        const auto setting = settings->findSetting(key);
        fresh.registerSettingKey(key, setting ? setting->defaultValue() : QVariant());
        return fresh.value(key);
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.cfg")); }

    // A new page of the class, its boxes and choosers answered by this script.
    template <typename Page> std::unique_ptr<Page> makePage()
    {
        auto page = std::make_unique<Page>();
        page->setPrompts(prompts());
        return page;
    }

    SettingsPrompts prompts()
    {
        SettingsPrompts prompts;
        prompts.chooseFolder = [this](QWidget *, const QString &caption, const QString &start) {
            captions.append(caption);
            starts.append(start);
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
        prompts.chooseFile = [this](QWidget *, const QString &caption, const QString &start, const QString &) {
            captions.append(caption);
            starts.append(start);
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
        prompts.ask = [this](QWidget *, const SettingsPrompts::Box &box) {
            boxes.append(box);
            return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
        };
        prompts.openFolder = [this](const QFileInfo &folder) { openedFolders.append(folder.filePath()); };
        return prompts;
    }

    // SettingsPagesHost
    ThemeRegistry *themeRegistry() override { return themes; }
    std::optional<LanguageSelectionWidget::Translations> languageTranslations() override { return translations; }
    std::optional<UpdaterPreferences> updaterPreferences() const override { return updater; }
    void setUpdaterAutoCheck(bool check) override { updater->autoCheck = check, ++updaterWrites; }
    void setUpdaterCheckInterval(double seconds) override { updater->intervalSeconds = seconds, ++updaterWrites; }
    void applyProxySettings(const QString &type, const QString &address, quint16 port, const QString &user,
                            const QString &password) override
    {
        appliedProxies.append(QStringList{type, address, QString::number(port), user, password});
    }
    void announceCatChanged(int index) override { catAnnouncements.append(index); }

    QTemporaryDir dir;
    std::unique_ptr<WorkingFolderScope> inFolder;
    std::unique_ptr<INISettingsObject> settings;
    TestServices services;

    QStringList chosen; // the choosers' answers in order; none left: cancelled
    QStringList captions;
    QStringList starts;
    QList<QMessageBox::StandardButton> answers; // none left: Cancel
    QList<SettingsPrompts::Box> boxes;
    QStringList openedFolders;
    ThemeRegistry *themes = nullptr; // not owned
    std::unique_ptr<ThemeRegistry> ownedThemes;
    std::optional<LanguageSelectionWidget::Translations> translations;
    std::optional<UpdaterPreferences> updater;
    int updaterWrites = 0;
    QList<QStringList> appliedProxies;
    QList<int> catAnnouncements;

private:
    const QPalette m_palette = QApplication::palette();
    const QString m_styleSheet = qApp->styleSheet();
};
