#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/instances/tasks/InstanceCopyTask.h"
#include "minecraft/resources/LocalResourceUtils.h"
#include "net/services/NewsEntry.h"

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class BaseInstance;
class InstanceList;
class InstanceTask;
class QWidget;

// What the new-instance dialog starts from.
struct NewInstanceRequest {
    QString group;
    // A modpack address or archive path to offer; empty for none.
    QString address;
    // "pack_id", "pack_version_id" of a platform link.
    QMap<QString, QString> extra;
};

// What the user chose in the new-instance dialog.
struct NewInstanceChoice {
    shared_qobject_ptr<InstanceTask> task; // null: the chosen page offered none
    QString name;
    QString baseName;
    QString version;
    QString group;
    QString iconKey;
    QString instanceRoot; // empty: the default root
};

// What the user chose in the copy dialog.
struct CopyInstanceChoice {
    QString name;
    QString group;
    QString iconKey;
    InstanceCopyOptions options;
};

// Every box and dialog the main window opens, in one place a test answers by script. Texts may
// hold outside words (server replies, file names, news): boxes show them as plain text.
class MainWindowDialogs {
public:
    enum class Blocking : quint8 { No, Yes };

    virtual ~MainWindowDialogs() = default;

    // Yes and No, No the default; true for Yes.
    virtual bool askQuestion(QWidget *parent, const QString &title, const QString &text) = 0;
    // Yes and No with the icon and the default button given; true for Yes.
    virtual bool askYesNo(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                          QMessageBox::StandardButton defaultButton) = 0;
    // A critical box with OK; returns once it is closed.
    virtual void showError(QWidget *parent, const QString &title, const QString &text) = 0;
    // A warning box with OK that stays open: returns at once.
    virtual void showWarning(QWidget *parent, const QString &title, const QString &text) = 0;
    // A box with OK; Blocking::No leaves it open and returns at once.
    virtual void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                             Blocking blocking) = 0;
    virtual void showAbout(QWidget *parent) = 0;
    virtual void showSkinManager(QWidget *parent, const MinecraftAccount::Ptr &account) = 0;

    // The new-instance dialog; nothing when it was cancelled.
    virtual std::optional<NewInstanceChoice> askNewInstance(QWidget *parent, const NewInstanceRequest &request) = 0;
    // The copy dialog for the source instance; nothing when it was cancelled.
    virtual std::optional<CopyInstanceChoice> askCopyInstance(QWidget *parent, BaseInstance &source) = 0;
    // The instance of the list a resource file goes into: its id, empty when the user declined.
    virtual QString chooseImportTarget(QWidget *parent, const QString &path, LocalResourceType kind,
                                       InstanceList &instances) = 0;

    // Icons, groups, shortcuts, exports, news and sign-in.

    // The icon picker with the current key chosen; the key picked, nothing when cancelled.
    virtual std::optional<QString> askIcon(QWidget *parent, const QString &currentKey) = 0;
    // A list to pick from or, when editable, to type into; nothing when cancelled.
    virtual std::optional<QString> askItem(QWidget *parent, const QString &title, const QString &label,
                                           const QStringList &items, int current, bool editable) = 0;
    // A line of text starting as initial; nothing when cancelled.
    virtual std::optional<QString> askText(QWidget *parent, const QString &title, const QString &label,
                                           const QString &initial) = 0;
    // The shortcut dialog for the instance; writes the shortcut when accepted.
    virtual void createShortcut(QWidget *parent, BaseInstance *instance) = 0;
    // A file to save to, starting at the suggested path; empty when cancelled.
    virtual QString askSaveFile(QWidget *parent, const QString &caption, const QString &suggested,
                                const QString &filter) = 0;
    enum class ExportFormat : quint8 { Zip, Modrinth, CurseForge };
    // The export dialog of the format for the instance; it exports when run to its end.
    virtual void exportInstance(QWidget *parent, BaseInstance *instance, ExportFormat format) = 0;
    // The news window over the entries; toggleArticleList: its list of articles switched once
    // from how it opens.
    virtual void showNews(QWidget *parent, const QList<NewsEntry::Ptr> &entries, bool toggleArticleList) = 0;
    // Signs a new Microsoft account in; null when cancelled or failed.
    virtual MinecraftAccount::Ptr signInMicrosoft(QWidget *parent) = 0;
    // The player name of a new offline account; nothing when cancelled.
    virtual std::optional<QString> askOfflineName(QWidget *parent) = 0;
};
