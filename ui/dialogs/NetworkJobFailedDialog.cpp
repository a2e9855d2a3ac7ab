/*
 * Builds a retry prompt from the failure report of a download job and passes the user's choice to
 * a callback. The constructor lays out the form through buildForm() and words the failure count.
 * ask() then adds the rows, swaps in the disk texts when a disk is named, and opens the dialog
 * without blocking. Closing the dialog delivers the answer, unless the function that ask()
 * returned has cut that connection first.
 */
#include "ui/dialogs/NetworkJobFailedDialog.h"

#include "net/NetJob.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

NetworkJobFailedDialog::NetworkJobFailedDialog(const QString &jobName, int attempts, int totalRequests,
                                               int failedRequests, QWidget *parent)
    : QDialog(parent), m_jobName(jobName)
{
    buildForm();
    m_failLabel->setText(tr("A network operation has failed: %1").arg(jobName));
    // The wording follows the share of failures. With 10 requests, 10 failures give "All 10", 3
    // give "Out of 10 requests, 3 have failed", and 5 give "only 5 succeeded", because 5 is not
    // less than 10 / 2.
    if (failedRequests == totalRequests)
        m_requestCountLabel->setText(
            tr("All %1 requests have failed after %2 attempts").arg(failedRequests).arg(attempts));
    else if (failedRequests < totalRequests / 2)
        m_requestCountLabel->setText(tr("Out of %1 requests, %2 have failed after %3 attempts")
                                         .arg(totalRequests)
                                         .arg(failedRequests)
                                         .arg(attempts));
    else
        m_requestCountLabel->setText(tr("Out of %1 requests, only %2 succeeded after %3 attempts")
                                         .arg(totalRequests)
                                         .arg(totalRequests - failedRequests)
                                         .arg(attempts));

    // The shortcut belongs to the table but has window context, so the Copy key works wherever the
    // focus is in the dialog.
    auto *copy = new QShortcut(QKeySequence::Copy, m_detailsTable);
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, &NetworkJobFailedDialog::copyUrl);
}

void NetworkJobFailedDialog::buildForm()
{
    setObjectName(QStringLiteral("NetworkJobFailedDialog"));
    setWindowTitle(tr("Network error"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("dialog-warning")));
    resize(450, 350);
    auto *layout = new QVBoxLayout(this);
    m_failLabel = new QLabel(this);
    m_failLabel->setObjectName(QStringLiteral("failLabel"));
    // The job name comes from our code, but the label must not read markup into it either.
    m_failLabel->setTextFormat(Qt::PlainText);
    m_requestCountLabel = new QLabel(tr("(request count)"), this);
    m_requestCountLabel->setObjectName(QStringLiteral("requestCountLabel"));
    m_detailsTable = new QTreeWidget(this);
    m_detailsTable->setObjectName(QStringLiteral("detailsTable"));
    m_detailsTable->setColumnCount(2);
    m_detailsTable->setHeaderLabels({tr("URL"), tr("Error")});
    m_detailsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detailsTable->setAlternatingRowColors(true);
    m_detailsTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_detailsTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_detailsTable->setIndentation(0);
    m_detailsTable->setRootIsDecorated(false);
    // With the last section not stretched, the error column keeps the width of its text and the
    // URL column takes what is left.
    m_detailsTable->header()->setStretchLastSection(false);
    m_detailsTable->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_detailsTable->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_detailsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_userActionLabel = new QLabel(tr("What would you like to do?"), this);
    m_userActionLabel->setObjectName(QStringLiteral("userActionLabel"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Retry | QDialogButtonBox::Abort, this);
    m_buttonBox->setObjectName(QStringLiteral("dialogButtonBox"));
    QPushButton *copyButton = m_buttonBox->addButton(tr("Copy URL"), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("copyUrlButton"));
    layout->addWidget(m_failLabel);
    layout->addWidget(m_requestCountLabel);
    layout->addWidget(m_detailsTable);
    layout->addWidget(m_userActionLabel);
    layout->addWidget(m_buttonBox);
    // Retry has the accept role and Abort the reject role, so these two signals cover them. "Copy
    // URL" has the action role and therefore leaves the dialog open.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(copyButton, &QPushButton::clicked, this, &NetworkJobFailedDialog::copyUrl);
}

void NetworkJobFailedDialog::addFailure(const QString &url, const QString &error)
{
    // Constructing the item with the table as parent appends it as a top-level row and gives the
    // table ownership.
    auto *row = new QTreeWidgetItem(m_detailsTable);
    row->setText(0, url);
    row->setText(1, error);
}

void NetworkJobFailedDialog::setDiskWithoutRoom(const QString &disk)
{
    // Replaces texts that the constructor and buildForm() have set, so it must run after them; the
    // job name is kept in m_jobName for this second message.
    setWindowTitle(tr("Not enough disk space"));
    m_failLabel->setText(tr("The disk at %1 has no room left for: %2").arg(disk, m_jobName));
    m_userActionLabel->setText(tr("Free some space on that disk, then retry; or abort."));
}

void NetworkJobFailedDialog::copyUrl()
{
    // With nothing selected the clipboard keeps its content instead of being overwritten with an
    // empty text.
    const QList<QTreeWidgetItem *> rows = m_detailsTable->selectedItems();
    if (rows.isEmpty())
        return;
    QStringList urls;
    for (const QTreeWidgetItem *row : rows)
        urls << row->text(0);
    QApplication::clipboard()->setText(urls.join(QLatin1Char('\n')));
}

std::function<void()> NetworkJobFailedDialog::ask(const NetJobRetryQuestion &question, std::function<void(bool)> answer,
                                 QWidget *parent)
{
    // The question carries no total, so it is summed: 7 done and 3 failed make 10 requests.
    auto *dialog = new NetworkJobFailedDialog(question.jobName, question.attempts,
                                              question.done + question.failed, question.failed, parent);
    for (const auto &failure : question.failures)
        dialog->addFailure(failure.first, failure.second);
    if (!question.diskWithoutRoom.isEmpty())
        dialog->setDiskWithoutRoom(question.diskWithoutRoom);
    // Selects the first row so that "Copy URL" has something to copy before the user clicks in the
    // table.
    QTreeWidget *table = dialog->m_detailsTable;
    if (table->selectedItems().isEmpty() && table->topLevelItemCount() > 0)
        table->setCurrentItem(table->topLevelItem(0));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // finished comes for both outcomes, so Abort and Escape answer false. The connection handle is
    // kept for the closing function below.
    const QMetaObject::Connection answering = connect(
        dialog, &QDialog::finished, dialog, [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    dialog->open();
    // The caller may hold this function longer than the dialog exists: the QPointer turns null
    // once the dialog is deleted, and the call then does nothing.
    return [dialog = QPointer<NetworkJobFailedDialog>(dialog), answering] {
        if (!dialog)
            return;
        // Must come before reject(), which emits finished and would otherwise deliver false as if
        // the user had chosen Abort.
        disconnect(answering);
        dialog->reject();
    };
}
