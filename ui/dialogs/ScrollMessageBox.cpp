/*
 * Puts up a question above a scrollable body of text and lets the caller find out whether an
 * optional box was ticked. The constructor has buildForm() create the widgets and wire up the
 * buttons and links, then fills in the caller's texts. The answer leaves through the ordinary
 * QDialog result, while the tick is read from the dialog afterwards, so the dialog has to live
 * until then.
 */
#include "ui/dialogs/ScrollMessageBox.h"

#include "ui/DesktopShell.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

ScrollMessageBox::ScrollMessageBox(QWidget *parent, const QString &title, const QString &text,
                                   const QString &body, const QString &optionText)
    : QDialog(parent)
{
    // Comes first: the lines below use widget pointers that are null until the form is built.
    buildForm();
    setWindowTitle(title);
    m_label->setText(text);
    // setText() lets Qt guess the format, so a body without any tags is shown as plain text.
    m_textBrowser->setText(body);
    // Without a text the box keeps the hidden, unchecked state from buildForm(), and
    // optionChecked() answers false.
    if (!optionText.isEmpty()) {
        m_optionCheckBox->setText(optionText);
        m_optionCheckBox->setChecked(false);
        m_optionCheckBox->show();
    }
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

void ScrollMessageBox::buildForm()
{
    setObjectName(QStringLiteral("ScrollMessageBox"));
    resize(500, 455);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setTextFormat(Qt::RichText);
    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName(QStringLiteral("textBrowser"));
    m_textBrowser->setAcceptRichText(true);
    // Links in the list (a resource's recover page) come from the platforms: only web addresses
    // open, through the one opener.
    m_textBrowser->setOpenExternalLinks(false);
    // With links left on, the browser would load a clicked target itself in place of the list;
    // anchorClicked is emitted either way.
    m_textBrowser->setOpenLinks(false);
    connect(m_textBrowser, &QTextBrowser::anchorClicked, this,
            [](const QUrl &url) { DesktopShell::openWebUrl(url); });
    auto *bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("bottomHBoxLayout"));
    m_optionCheckBox = new QCheckBox(this);
    m_optionCheckBox->setObjectName(QStringLiteral("optionCheckBox"));
    m_optionCheckBox->hide();
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(m_optionCheckBox);
    bottom->addWidget(m_buttonBox);
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_textBrowser, 1, 0);
    grid->addLayout(bottom, 2, 0);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool ScrollMessageBox::optionChecked() const
{
    return m_optionCheckBox->isChecked();
}
