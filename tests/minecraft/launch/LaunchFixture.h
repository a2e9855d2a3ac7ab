#pragma once

#include "core/logs/MessageLevel.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/minecraft/update/GameFilesFixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct AuthSession;

// A whole game launch for a test: the loopback server serves the metadata of a small game
// ("net.minecraft" 1.20.1, whose main jar is our TestGame), its library and natives archive with
// their SHA-1s, an asset index and its objects; the instance also has a jar mod. The machine's
// JDK runs the Java check and the game through our launcher library.
class LaunchFixture : public GameFilesFixture {
public:
    LaunchFixture();

    QString error() const;

    // Serves the game's own Java list ("net.minecraft.java") beside the game: one major whose
    // document offers the runtimes.
    void serveJavaRuntimes(const QString &major, const QJsonArray &runtimes);
    // Serves a mod loader for the game: the package of that uid with the one version, whose
    // document makes TestLoader the main class (it lists the mods folder, then runs the game).
    void serveLoader(const QString &uid, const QString &version);

    // With cached, the metadata, libraries and natives are where an earlier online launch left
    // them, so an offline launch finds them; otherwise only the server has them. Null, with
    // error(), when the instance could not be made.
    std::unique_ptr<MinecraftInstance> openTestGame(bool cached);

    // Where the library cache keeps the test game's files, relative to the data folder.
    static const QStringList libraryFiles;
    // The asset objects the index names, by content.
    static const QList<QByteArray> assetObjects;
    // "assets/objects/<first two>/<hash>" of an object.
    static QString assetObjectPath(const QByteArray &content);

    // A session of an offline launch with this player name.
    static std::shared_ptr<AuthSession> offlineSession(const QString &player);
    // A session of an online launch with the account, which also fills it.
    static std::shared_ptr<AuthSession> onlineSession(const MinecraftAccount::Ptr &account);

    static QString javaProgram();

private:
    // Serves the package's first version beside the game's, its document given the fields.
    void serveBeside(const MetaDocuments::TreePackage &package, const QJsonObject &fields);

    QString m_error;
    QList<MetaDocuments::TreePackage> m_besideGame;
    QMap<QString, QByteArray> m_metadata;
    QMap<QString, QByteArray> m_libraries; // relative path → content
    QByteArray m_assetIndex;
};

// One launch of an instance's launch task as the launch controller runs it: every pause for
// progress goes on at once, and the pause before the game goes on through onReady (by default
// it proceeds).
class LaunchRun {
public:
    explicit LaunchRun(LaunchTask *task);

    // Called once when the game waits for "launch"; by default the launch proceeds.
    std::function<void(LaunchTask &task)> onReady;

    void start();
    // True when the launch ended in time.
    bool waitForEnd(int timeoutMs = 20000);

    LaunchTask &task() { return *m_task; }
    const QStringList &events() const { return m_recorder.events; }
    // The stored log, one "<level>|<text>" a line.
    QStringList log() const;
    // The lines of one level, text only.
    QStringList linesAt(MessageLevel level) const;
    // The values the game reported of one kind ("arg", "env", ...).
    QStringList reported(const QString &kind) const;
    static QString entry(MessageLevel level, const QString &text);

private:
    LaunchTask *m_task; // the instance owns it
    TaskEndRecorder m_recorder;
    QObject m_context;
};
