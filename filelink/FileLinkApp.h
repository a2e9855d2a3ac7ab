#pragma once

#include "core/files/links/LinkBlockReader.h"
#include "core/files/links/LinkProtocol.h"

#include <QCoreApplication>
#include <QList>
#include <QLocalSocket>
#include <QString>

// The link helper: joins the main program's local server, reads one block of path pairs,
// makes one link per pair and answers with one outcome per pair. It ends when the main program
// closes the connection, or with exit code 1 when the connection fails or the request cannot
// be read.
class FileLinkApp : public QCoreApplication {
public:
    enum class Status { Starting, Failed, Succeeded };

    struct PathPair {
        QString source;
        QString destination;
    };
    using LinkOutcome = FS::LinkResult;

    FileLinkApp(int &argc, char **argv);
    ~FileLinkApp() override;

    Status status() const { return m_status; }

private:
    void setIdentity();
    void connectToLauncher(const QString &serverName);
    void onSocketError(QLocalSocket::LocalSocketError error);
    void onDisconnected();
    void failAfterError();
    void onPathPairsReady();
    void makeLinks();
    LinkOutcome makeLink(const PathPair &pair) const;
    void sendLinkOutcomes();

    Status m_status = Status::Starting;
    bool m_useHardLinks = false;
    QLocalSocket *m_socket = nullptr; // owned (child)
    LinkBlockReader m_reader{LinkBlockReader::Kind::Request};
    QList<PathPair> m_pairs;
    QList<LinkOutcome> m_outcomes;
};
