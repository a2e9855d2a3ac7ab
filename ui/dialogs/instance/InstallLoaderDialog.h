#pragma once

#include "ui/pages/BasePageProvider.h"

#include <QDialog>
#include <QString>

#include <functional>

class BasePage;
class InstallLoaderPage;
class PackProfile;
class PageContainer;
class QDialogButtonBox;
class QPushButton;

// What the user does with a loader that conflicts with the one being installed.
enum class LoaderConflictAnswer : quint8 { Cancel, Keep, Disable, Uninstall };

// One conflict put to the user: the text, and which answers beside Keep and Cancel are offered.
struct LoaderConflictQuestion {
    QString text;
    bool offerDisable = false;
    bool offerUninstall = false;
};

// Puts a loader into an instance's component list or changes its version: one page per loader,
// each listing the versions that fit the instance's game version. Accepting first settles the
// conflicts with loaders already in the instance, asking about each, then sets the version and
// starts the list's resolution.
class InstallLoaderDialog : public QDialog, public BasePageProvider {
    Q_OBJECT

public:
    using ConflictPrompt = std::function<LoaderConflictAnswer(QWidget *parent, const LoaderConflictQuestion &question)>;

    // profile is not owned. preselect: the uid of the loader whose page opens; empty: the first.
    // prompt: empty asks with a message box.
    InstallLoaderDialog(PackProfile *profile, const QString &preselect = {}, QWidget *parent = nullptr,
                        ConflictPrompt prompt = {});
    ~InstallLoaderDialog() override;

    QList<BasePage *> getPages() override;
    QString dialogTitle() override;
    void done(int result) override;

    // Asks about every enabled, uncustomised component that the loader of uid conflicts with;
    // installing is the text naming the loader and version being installed. False when the user
    // cancelled a question; the answers given before stay carried out.
    bool resolveLoaderConflicts(const QString &uid, const QString &installing);

    PageContainer *container() const { return m_container; }
    QPushButton *okButton() const;

private:
    void updateAcceptButton(BasePage *page);
    static LoaderConflictAnswer askWithMessageBox(QWidget *parent, const LoaderConflictQuestion &question);

    PackProfile *m_profile; // not owned
    ConflictPrompt m_prompt;
    // Owned by the container.
    QList<InstallLoaderPage *> m_pages;
    PageContainer *m_container = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_refreshButton = nullptr;
};
