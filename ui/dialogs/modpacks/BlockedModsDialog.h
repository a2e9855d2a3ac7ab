#pragma once

#include "core/QObjectPtr.h"
#include "core/tasks/ConcurrentTask.h"
#include "minecraft/modindex/Hasher.h"
#include "modplatform/BlockedMod.h"

#include <QDialog>
#include <QFileSystemWatcher>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;

// Lists the modpack files the user must fetch by hand and finds them once fetched: it watches
// the downloads folder, the central mods folder and any folder the user adds or drops files
// from, hashes files whose names suggest them, and marks the entries of the caller's list in
// place. It accepts itself once every entry is found. It never moves or deletes a file; the
// installer copies (or moves) the matches after acceptance.
class BlockedModsDialog : public QDialog {
    Q_OBJECT

public:
    using FolderChooser =
        std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;

    // mods: the caller's list, edited in place while the dialog lives. hashType: the hashing
    // service's name of the entries' hash ("sha1", "md5").
    BlockedModsDialog(QWidget *parent, const QString &title, const QString &text, QList<BlockedMod> &mods,
                      const QString &hashType);
    // Hashing still running is cancelled and waited for.
    ~BlockedModsDialog() override;

    // Replaces the desktop's folder chooser of "Add Download Folder" (tests script it).
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

protected slots:
    // Ends the dialog; later folder changes and hash results no longer touch the list.
    void done(int r) override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildForm();
    void openMissing();
    void addDownloadFolder();
    void directoryChanged(const QString &path);
    void fileChanged(const QString &path);

    void setupWatches();
    void watchPath(const QString &path, bool recursive);
    void scanWatchedFolders();
    void scanFolder(const QString &path, bool start);
    bool isCandidate(const QString &path);
    void runHashTask();
    void hashTaskFinished();
    void addHasher(const QString &path);
    void checkHash(const QString &hash, const QString &path);
    bool shouldMove(const QString &path) const;
    void stopHashing();

    // Refreshes the display and accepts once every entry is found.
    void updateState();
    void refreshDisplay();
    QString listingHtml() const;
    QString watchedHtml() const;

    QList<BlockedMod> &m_mods; // the caller's
    QString m_hashType;
    QFileSystemWatcher m_watcher;
    ConcurrentTask::Ptr m_hashTask;
    // Every hasher made, so each can be cancelled and waited for when the dialog goes.
    QList<Hashing::Hasher::Ptr> m_hashers;
    QSet<QString> m_pending;
    bool m_rehashPending = false;
    bool m_closed = false;
    FolderChooser m_chooseFolder;

    QLabel *m_labelDescription = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QTextBrowser *m_modsListing = nullptr;
    QTextBrowser *m_watchedListing = nullptr;
    QPushButton *m_openMissingButton = nullptr;
    QPushButton *m_downloadFolderButton = nullptr;
    QLabel *m_labelModsFound = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
