#pragma once

#include "core/files/FileTreeWalk.h"
#include "core/files/links/LinkBlockReader.h"
#include "core/files/links/LinkProtocol.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <system_error>

class QLocalServer;
class QLocalSocket;

namespace FS {

class ExternalLinkFileProcess;

// How privileged link runs reach the link helper. Process-wide; a setting or a test changes it.
struct PrivilegedLinkOptions {
    QString helperPath;                    // empty: the helper program beside this program
    bool alwaysPrivileged = false;         // run every real link run through the helper
    int helperTimeoutMs = 10 * 60 * 1000;  // how long a helper may take before it is stopped
};

void setPrivilegedLinkOptions(const PrivilegedLinkOptions &options);
PrivilegedLinkOptions privilegedLinkOptions();

// The depth of a relative path's folder part: 0 for a file directly in the walked folder.
int pathDepth(const QString &path);
// The folder of a relative path cut to the given depth ("a/b/c.txt" at depth 0 is "a").
QString pathTruncate(const QString &path, int depth);

// Turns (source, destination) pairs into hard links, directory links or file links: in this
// process, or through the link helper program when the system wants more rights than ours.
class create_link : public QObject {
    Q_OBJECT

public:
    explicit create_link(const QList<QPair<QString, QString>> &pathPairs);
    create_link(const QString &source, const QString &destination);
    ~create_link() override;

    void setUseHardLinks(bool useHardLinks) { m_useHardLinks = useHardLinks; }
    void setMatcher(PathMatcher matcher) { m_matcher = std::move(matcher); }
    void setWhitelist(bool whitelist) { m_whitelist = whitelist; }
    void setRecursive(bool recursive) { m_recursive = recursive; }
    void setMaxDepth(int maxDepth) { m_maxDepth = maxDepth; }

    // Collects the pairs below the offset and links them in-process; a dry run only collects.
    bool run(const QString &offset, bool dryRun);
    void collectPairs(const QString &offset);
    bool linkPairs();

    // Starts a privileged run: links through the helper. The run goes on through this
    // thread's event loop and ends with finishedPrivileged, after which privilegedSucceeded()
    // tells the outcome. One object makes one such run.
    void runPrivileged(const QString &offset);
    // For synchronous work on a thread of its own (a copy on a worker): runs runPrivileged and
    // serves it from this thread until it ends, then returns privilegedSucceeded(). The
    // interface thread never waits: there it refuses at once and returns false.
    bool waitForPrivileged(const QString &offset);
    // Whether the last privileged run delivered results and every link of them was made.
    bool privilegedSucceeded() const;

    int linked() const { return m_linked; }
    const QList<QPair<QString, QString>> &linksToMake() const { return m_linksToMake; }
    const QList<LinkResult> &results() const { return m_results; }
    std::error_code lastError() const { return m_lastError; }
    // Why the last privileged run delivered no results; empty when it did.
    const QString &privilegedError() const { return m_privilegedError; }

signals:
    void fileLinked(const QString &srcName, const QString &dstName);
    void linkFailed(const QString &srcName, const QString &dstName, const QString &errMsg, int errValue);
    void finishedPrivileged(bool gotResults);

private:
    void resetRun();
    void collectPair(const QString &source, const QString &destination);
    bool startServer(const QString &serverName);
    void failPrivilegedSoon(const QString &why);
    void sendPathPairs();
    void readPathResults();
    bool takeResults();
    void onHelperExited();
    void finishPrivileged();

    bool m_useHardLinks = false;
    PathMatcher m_matcher;
    bool m_whitelist = false;
    bool m_recursive = true;
    int m_maxDepth = -1;
    QList<QPair<QString, QString>> m_pathPairs;
    QList<LinkResult> m_results;
    QList<QPair<QString, QString>> m_linksToMake;
    int m_linked = 0;
    std::error_code m_lastError;
    bool m_gotResults = false;
    bool m_privilegedRunning = false;
    QString m_privilegedError;
    QString m_helperError;

    QLocalServer *m_server = nullptr;      // owned (child), made by the one privileged run
    QPointer<QLocalSocket> m_connection;   // the helper's connection; deletes itself on disconnect
    QPointer<ExternalLinkFileProcess> m_helper;
    LinkBlockReader m_reader{LinkBlockReader::Kind::Outcome};
};

} // namespace FS
