/*
 * Checks which addresses DesktopShell hands to the desktop and what it does with a missing folder
 * first. Before each test the object registers itself with QDesktopServices for a fixed set of
 * schemes, so an opened URL arrives in open() and is kept in m_opened. The tests then compare both
 * the return value and that list. The handlers are global to the process, so cleanup() takes them
 * back after each test.
 */
#include "ui/DesktopShell.h"

#include <QDesktopServices>
#include <QTest>
#include <QFileInfo>

// Stands in for the desktop's handlers, so no test starts a real program.
class DesktopShellTest : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it has to stay a
    // slot called "open".
    void open(const QUrl &url) { m_opened.append(url); }

private slots:
    void init()
    {
        m_opened.clear();
        for (const QString &scheme : handledSchemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }

    void cleanup()
    {
        for (const QString &scheme : handledSchemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void openLocalPathCreatesAMissingFolderFirst()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Two levels are missing here, "screenshots" and "new" within it, so creating just the
        // last one would not be enough.
        const QString folder = dir.filePath("screenshots/new");
        QVERIFY(DesktopShell::openLocalPath(QFileInfo(folder), true));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void openLocalPathWithoutCreating()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString folder = dir.filePath("missing");
        QVERIFY(DesktopShell::openLocalPath(QFileInfo(folder)));
        // The folder stays missing, yet its URL is still passed on and the call reports success.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void openWebUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QUrl(QStringLiteral("https://example.org/wiki")) << true;
        QTest::newRow("http") << QUrl(QStringLiteral("http://example.org/")) << true;
        QTest::newRow("local file") << QUrl(QStringLiteral("file:///usr/bin/xterm")) << false;
        QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
        QTest::newRow("scheme of a local program") << QUrl(QStringLiteral("steam://run/1")) << false;
        // Without a scheme QUrl parses this as a relative path, not as a host.
        QTest::newRow("relative text") << QUrl(QStringLiteral("example.org/wiki")) << false;
    }

    // Addresses from feeds and replies end here: only the web is opened.
    void openWebUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        QCOMPARE(DesktopShell::openWebUrl(url), opened);
        QCOMPARE(m_opened, opened ? QList<QUrl>{url} : QList<QUrl>{});
    }

private:
    // The schemes that openWebUrl() must refuse are handled too: if one did get through, it would
    // show up in m_opened instead of reaching a program.
    static QStringList handledSchemes()
    {
        return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("javascript"),
                QStringLiteral("steam")};
    }

    QList<QUrl> m_opened;
};

QTEST_MAIN(DesktopShellTest)
#include "DesktopShellTest.moc"
