#include "ui/DesktopShell.h"

#include <QDesktopServices>
#include <QtTest>

// Stands in for the desktop's handlers, so no test starts a real program.
class DesktopShellTest : public QObject {
    Q_OBJECT

public slots:
    void open(const QUrl &url) { m_opened.append(url); }

private slots:
    void init()
    {
        m_opened.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void openLocalPathCreatesAMissingFolderFirst()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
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
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void openWebUrlHandsTheAddressOn()
    {
        const QUrl url(QStringLiteral("https://example.org/wiki"));
        QVERIFY(DesktopShell::openWebUrl(url));
        QCOMPARE(m_opened, QList<QUrl>{url});
    }

private:
    QList<QUrl> m_opened;
};

QTEST_MAIN(DesktopShellTest)
#include "DesktopShellTest.moc"
