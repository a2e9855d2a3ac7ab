#pragma once

#include "core/tasks/Task.h"
#include "minecraft/auth/AccountProfile.h"
#include "net/Request.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// Brings a skin from the web into the skins folder: the image at an address, or the current skin
// of another player found by name. The image goes to a temporary file in the folder, must be a
// PNG of a skin's size, and is then moved to a free name; nothing of the folder is replaced, and
// a failed download leaves nothing behind.
class SkinDownloadTask : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<SkinDownloadTask>;

    // The file name the address's image is kept under in the folder.
    static Ptr fromAddress(const QString &folder, const QUrl &address);
    // name must be a player name (isPlayerName), or the task fails at once; token is the asking
    // account's game-services access token, sent to the name look-up.
    static Ptr fromPlayer(const QString &folder, const QString &name, const QString &token);
    ~SkinDownloadTask() override;

    // The player name rule of the game services.
    static bool isPlayerName(const QString &name);
    // A plain ".png" file name for the image of an address: its own last segment, cleaned; a
    // generated one when it has none.
    static QString fileNameFor(const QUrl &address);

    // Not owned; without one the application's manager is used.
    void setNetwork(QNetworkAccessManager *network) { m_network = network; }
    // What went wrong, for the caller's choice of message; the reason is the task's.
    enum class Failure { None, Download, NotASkin, Save };
    Failure failure() const { return m_failure; }
    // Where the skin was saved, once the task succeeded.
    QString savedPath() const { return m_savedPath; }
    // The player's profile (skin address and model), once a player import succeeded.
    const AccountProfile &playerProfile() const { return m_profile; }

    bool abort() override;

protected:
    void executeTask() override;

private:
    SkinDownloadTask(const QString &folder, const QString &fileName);

    void lookUpPlayer();
    void lookUpFinished(const QByteArray &body);
    void fetchProfile(const QString &id);
    void profileFinished(const QByteArray &body);
    void fetchImage(const QUrl &address);
    void imageFetched();
    // Runs the request; `done` continues after it succeeded, a failure ends the task with reason.
    void runRequest(Net::Request::Ptr request, const QString &reason, std::function<void()> done);
    void fail(Failure failure, const QString &reason);
    void removeTemporary();

    QString m_folder;
    QString m_fileName;
    QUrl m_address;  // empty for a player import until the profile names it
    QString m_player;
    QString m_token;
    QString m_temporary;
    QString m_savedPath;
    AccountProfile m_profile;
    Failure m_failure = Failure::None;
    QNetworkAccessManager *m_network = nullptr; // not owned
    Net::Request::Ptr m_request;
    std::shared_ptr<QByteArray> m_body;
};
