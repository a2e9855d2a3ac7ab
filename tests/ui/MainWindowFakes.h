/*
 * Gives main window tests a complete set of services without the real application behind them.
 * FakeHost and ScriptedDialogs write down what the window asks for as short strings, and the
 * dialogs return answers that the test has set beforehand. MainWindowBench owns both, together
 * with a data folder, the settings, the instance list and the icons, and hands out plain pointers
 * through services(). The order is setUp(), then the answers, then the window, and the window has
 * to be destroyed before tearDown(). Answers set before setUp() are lost, because it replaces both
 * fakes.
 */
#pragma once

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/icons/IconList.h"

#include <QDir>
#include <QList>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Records what the main window asks of the application.
class FakeHost : public MainWindowHost {
public:
    QIcon launcherIcon() const override { return {}; }
    bool updaterPresent() const override { return updater; }
    // Stays 0 even when a test has marked an instance as running.
    int runningInstanceCount() const override { return 0; }
    // Reports success but starts nothing, so the instance's running state does not change by it.
    bool launchInstance(BaseInstance *instance) override { return record("launch " + instance->id()); }
    bool killInstance(BaseInstance *instance) override { return record("kill " + instance->id()); }
    // The blank before the page id is written even when the id is empty, which gives "window alpha
    // " with a blank at the end.
    void showInstanceWindow(BaseInstance *instance, const QString &pageId) override
    {
        record("window " + instance->id() + ' ' + pageId);
    }
    void showLauncherLogWindow() override { record("log window"); }
    void showGlobalSettings(QWidget *, const QString &pageId) override { record("settings " + pageId); }
    void closeCurrentWindow() override { record("close"); }
    bool microsoftLoginAvailable() const override { return microsoftLogin; }
    // With updaterObject false the right side is not evaluated: the check is reported as not
    // started and no call is recorded.
    bool startUpdateCheck() override { return updaterObject && record("update check"); }
    // A relative path; the folder test expects it to be opened below the data folder.
    QString javaInstallDir() const override { return QStringLiteral("java"); }
    void showNotice(QWidget *, const QString &text, const QString &informativeText) override
    {
        record("notice: " + text + " | " + informativeText);
    }

    // The result is true so that an override with a bool result can record the call and report
    // success in one expression.
    bool record(const QString &call)
    {
        calls << call;
        return true;
    }

    // Decides only what updaterPresent() says; whether a check can be started depends on
    // updaterObject.
    bool updater = false;
    bool updaterObject = false;
    bool microsoftLogin = false;
    // In the order of the calls, so tests can compare the whole list.
    QStringList calls;
};

// Answers every question as told and records every box and dialog: "question: <text>" for
// askQuestion, "ask <title>: <text>" for askYesNo, "<title>: <text>" for other boxes.
class ScriptedDialogs : public MainWindowDialogs {
public:
    // The title is dropped here, while askYesNo() keeps it. Both give the same answer member, so
    // one test cannot answer them differently without changing it in between.
    bool askQuestion(QWidget *, const QString &, const QString &text) override
    {
        shown << "question: " + text;
        return answer;
    }
    bool askYesNo(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                  QMessageBox::StandardButton) override
    {
        shown << "ask " + title + ": " + text;
        return answer;
    }
    // Recorded with a fixed word in place of the title, as in showWarning(), so a test cannot
    // check the title of these two.
    void showError(QWidget *, const QString &, const QString &text) override { shown << "error: " + text; }
    void showWarning(QWidget *, const QString &, const QString &text) override { shown << "warning: " + text; }
    void showMessage(QWidget *, QMessageBox::Icon, const QString &title, const QString &text, Blocking) override
    {
        shown << title + ": " + text;
    }
    void showAbout(QWidget *) override { shown << QStringLiteral("about"); }
    void showSkinManager(QWidget *, const MinecraftAccount::Ptr &) override { shown << QStringLiteral("skins"); }
    // The request is kept even when the answer is empty, so a cancelled dialog can still be
    // checked for what it offered.
    std::optional<NewInstanceChoice> askNewInstance(QWidget *, const NewInstanceRequest &request) override
    {
        newInstanceRequests << request;
        return newInstance;
    }
    // Only the id is kept, so the record stays valid if the source instance goes away later.
    std::optional<CopyInstanceChoice> askCopyInstance(QWidget *, BaseInstance &source) override
    {
        copySources << source.id();
        return copy;
    }
    // Leaves no entry in shown; the question shows up in importPaths alone.
    QString chooseImportTarget(QWidget *, const QString &path, LocalResourceType,
                               InstanceList &) override
    {
        importPaths << path;
        return importTarget;
    }

    std::optional<QString> askIcon(QWidget *, const QString &currentKey) override
    {
        shown << "icon: " + currentKey;
        return iconAnswer;
    }
    // Records the preselected entry by its text: with "", "Mods", "Tools" and current 1 that is
    // "Mods". value() gives an empty string for an index outside the list, so a current of -1 is
    // recorded as empty.
    std::optional<QString> askItem(QWidget *, const QString &title, const QString &, const QStringList &items,
                                   int current, bool) override
    {
        shown << "item " + title + ": " + items.value(current);
        itemLists << items;
        return textAnswer;
    }
    std::optional<QString> askText(QWidget *, const QString &title, const QString &, const QString &initial) override
    {
        shown << "text " + title + ": " + initial;
        return textAnswer;
    }
    void createShortcut(QWidget *, BaseInstance *instance) override { shown << "shortcut: " + instance->id(); }
    QString askSaveFile(QWidget *, const QString &caption, const QString &suggested, const QString &filter) override
    {
        shown << "save " + caption + ": " + suggested + " " + filter;
        return saveFileAnswer;
    }
    void exportInstance(QWidget *, BaseInstance *instance, ExportFormat format) override
    {
        // Indexed by the number of the format, so the order has to match ExportFormat, and a new
        // format needs a name here.
        static const char *const names[] = {"zip", "modrinth", "curseforge"};
        shown << QStringLiteral("export %1: %2").arg(QLatin1String(names[int(format)]), instance->id());
    }
    // Only the number of entries is recorded: three entries with the list toggled give "news 3
    // toggled".
    void showNews(QWidget *, const QList<NewsEntry::Ptr> &entries, bool toggleArticleList) override
    {
        shown << QStringLiteral("news %1%2").arg(entries.size()).arg(toggleArticleList ? " toggled" : "");
    }
    MinecraftAccount::Ptr signInMicrosoft(QWidget *) override
    {
        shown << QStringLiteral("sign in");
        return signedIn;
    }
    // Answers from textAnswer too, like askItem() and askText().
    std::optional<QString> askOfflineName(QWidget *) override
    {
        shown << QStringLiteral("offline name");
        return textAnswer;
    }

    // The default is no, so a test that forgets to set it does not confirm anything.
    bool answer = false;
    QStringList shown;
    // An empty optional means cancelled, which differs from an optional that holds an empty
    // string.
    std::optional<QString> iconAnswer;
    // What askItem and askText answer.
    std::optional<QString> textAnswer;
    QList<QStringList> itemLists;
    MinecraftAccount::Ptr signedIn;
    std::optional<NewInstanceChoice> newInstance;
    QList<NewInstanceRequest> newInstanceRequests;
    std::optional<CopyInstanceChoice> copy;
    QStringList copySources;
    // What askSaveFile answers.
    QString saveFileAnswer;
    QString importTarget;
    QStringList importPaths;
};

// A data folder with test instances, the global settings the window reads, an icon list and
// the fakes; each test function sets up its own.
class MainWindowBench {
public:
    // The instances are made below "instances" with their ids as names. False when the folder
    // could not be made.
    bool setUp(const QStringList &ids = {QStringLiteral("alpha"), QStringLiteral("beta")})
    {
        // Comes first, as the settings, the instance files and the icon folder below all depend on
        // it.
        fixture = std::make_unique<InstanceFixture>();
        if (!fixture->isValid())
            return false;
        // The dashboard's module switches live in the per-user store: never the real user's.
        userConfig = std::make_unique<QTemporaryDir>();
        if (!userConfig->isValid())
            return false;
        // Applies to the whole process and only to QSettings objects created later, so it has to
        // come before the window is built.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userConfig->path());
        SettingsObject &settings = fixture->global();
        // Registered with their defaults before any window exists. A test that wants another value
        // sets it after setUp().
        for (const char *key : {"StatusBarVisible", "ToolbarsLocked", "MenuBarInsteadOfToolBar",
                                "EditInstanceOnDoubleClick", "TheCat", "EnableCat", "ShowGameTimeWithoutDays"})
            settings.registerSettingKey(QString::fromLatin1(key), false);
        settings.registerSettingKey(QStringLiteral("ShowGlobalGameTime"), true);
        settings.registerSettingKey(QStringLiteral("ApplicationTheme"), QStringLiteral("veltrane"));
        settings.registerSettingKey(QStringLiteral("CentralModsDir"), QStringLiteral("mods"));
        settings.registerSettingKey(QStringLiteral("SkinsDir"), QStringLiteral("skins"));
        // Empty defaults: nothing selected, nothing remembered from earlier dialogs and no stored
        // window layout.
        for (const char *key : {"SelectedInstance", "LastUsedGroupForNewInstance", "LastUsedInstDirForNewInstance",
                                "MainWindowState", "MainWindowGeometry"})
            settings.registerSettingKey(QString::fromLatin1(key), QString());
        settings.registerSettingKey(QStringLiteral("InstSortMode"), QStringLiteral("Name"));
        settings.registerSettingKey(QStringLiteral("InstRenamingMode"), QStringLiteral("PhysicalDir"));
        for (const QString &id : ids) {
            // For alpha the content is "name=alpha" and a line break. The files have to be written
            // before the list loads them below.
            if (!fixture->writeInstance(QStringLiteral("instances"), id, "name=" + id.toUtf8() + "\n"))
                return false;
        }
        instances = std::make_unique<InstanceList>(&settings, QStringList{QStringLiteral("instances")});
        instances->reloadInstances();
        const QString iconsFolder = fixture->path(QStringLiteral("icons"));
        if (!QDir().mkpath(iconsFolder))
            return false;
        icons = std::make_unique<IconList>(QStringList{}, iconsFolder);
        // Assigned in place, so records and answers of the previous row are gone while the
        // addresses of both fakes stay the same.
        host = FakeHost();
        dialogs = ScriptedDialogs();
        return true;
    }

    // The list goes before the fixture because it holds a pointer to the fixture's settings.
    void tearDown()
    {
        instances.reset();
        icons.reset();
        fixture.reset();
        userConfig.reset();
    }

    // The pointers stay owned by the bench and are valid from setUp() to tearDown(). Other
    // services keep their defaults, and a test can fill them in on the returned copy, as
    // MainWindowFoldersTest does with the themes.
    MainWindowServices services()
    {
        MainWindowServices services;
        services.settings = &fixture->global();
        services.instances = instances.get();
        services.icons = icons.get();
        services.host = &host;
        services.dialogs = &dialogs;
        services.playTime = &fixture->playTime();
        return services;
    }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // members below follow the same rule: the list is destroyed before the fixture it uses.
    TestGameType gameType;
    std::unique_ptr<QTemporaryDir> userConfig;
    std::unique_ptr<InstanceFixture> fixture;
    std::unique_ptr<InstanceList> instances;
    std::unique_ptr<IconList> icons;
    FakeHost host;
    ScriptedDialogs dialogs;
};
