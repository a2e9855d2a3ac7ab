#pragma once

#include "core/tasks/Task.h"
#include "ui/pages/BasePageProvider.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class BaseInstance;
class BasePage;
class PageContainer;
class QCheckBox;
class QDialogButtonBox;
class QPushButton;

namespace Java {

class InstallJavaPage;

// Downloads a Java runtime from the metadata service into the launcher's Java folder. One page
// per vendor lists the vendor's major versions and, for the chosen major, the runtimes built for
// this machine; "Recommended" narrows the majors to those the game needs: the instance's game
// version, or without an instance every major the game's own runtime list offers.
class InstallDialog : public QDialog, public BasePageProvider {
    Q_OBJECT

public:
    // uid: the page (a vendor's metadata uid) to show first; empty for the first one.
    // instance: whose game version the recommendation follows; may be null. Not owned.
    InstallDialog(const QString &uid, BaseInstance *instance, QWidget *parent = nullptr);
    ~InstallDialog() override;

    QList<BasePage *> getPages() override;
    QString dialogTitle() override;

    // Accepted downloads the selected runtime first, and stays open when there is nothing it can
    // download; the dialog then ends Accepted only when the runtime was installed, Rejected when
    // the download failed or was aborted. Any other result closes at once.
    void done(int result) override;

    PageContainer *container() const { return m_container; }
    QPushButton *downloadButton() const;
    QPushButton *refreshButton() const { return m_refreshButton; }
    QCheckBox *recommendedCheck() const { return m_recommendedCheck; }

private:
    void setupUi();
    void collectRecommendedMajors(BaseInstance *instance);
    // Hands the majors to every page and filters again.
    void spreadRecommendedMajors();
    // The vendors' pages, in page order.
    QList<InstallJavaPage *> javaPages() const;
    void updateDownloadButton(BasePage *page);
    void refreshSelectedPage();
    // A box the user closes when done reading; parent null makes it a window of its own.
    static void showError(QWidget *parent, const QString &text);

    PageContainer *m_container = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QCheckBox *m_recommendedCheck = nullptr;
    QStringList m_recommendedMajors;
    // The load of the game's own runtime list, which the recommendation waits for.
    Task::Ptr m_majorsLoad;
};

} // namespace Java
