#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QTreeWidget;
struct NetJobRetryQuestion;

// Lists the requests of a download job that still failed after the job's own retries, each with
// its address and error, and asks whether to try them again (Retry accepts) or give up (Abort
// rejects). "Copy URL" and the Copy key put the addresses of the selected rows on the clipboard.
class NetworkJobFailedDialog : public QDialog {
    Q_OBJECT

public:
    NetworkJobFailedDialog(const QString &jobName, int attempts, int totalRequests, int failedRequests,
                           QWidget *parent = nullptr);

    // One row per failed request; the address and error are shown as plain text.
    void addFailure(const QString &url, const QString &error);
    // The job failed for want of room on a disk (its root, and device when known): the dialog
    // says so instead of blaming the network. Retry stays offered, for after room was freed.
    void setDiskWithoutRoom(const QString &disk);

    // Asks about the question of a download job without blocking: the dialog opens window-modal,
    // deletes itself when closed, and answers true for Retry. The form of the program's retry
    // prompt for download jobs. Returns how to close the dialog without an answer.
    static std::function<void()> ask(const NetJobRetryQuestion &question, std::function<void(bool retry)> answer,
                    QWidget *parent = nullptr);

private slots:
    void copyUrl();

private:
    void buildForm();

    QString m_jobName;
    QLabel *m_failLabel = nullptr;
    QLabel *m_requestCountLabel = nullptr;
    QTreeWidget *m_detailsTable = nullptr;
    QLabel *m_userActionLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
