/*
 * Builds a small form with two fields and keeps its OK button in step with them. Each edit of
 * either field, and each new blacklist, runs updateDialogState, which renews the proposed uid and
 * then checks the result. The proposal is stored nowhere but in the uid field's placeholder, from
 * which uid() reads it back when nothing is typed.
 */
#include "ui/dialogs/instance/NewComponentDialog.h"

#include "meta/versionfile/VersionFile.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewComponentDialog::NewComponentDialog(const QString &name, const QString &uid, QWidget *parent) : QDialog(parent)
{
    buildForm();
    resize(minimumSizeHint());
    // The texts are set before the signals are connected; the single updateDialogState() call at
    // the end covers both.
    m_nameBox->setText(name);
    m_uidBox->setText(uid);
    connect(m_nameBox, &QLineEdit::textChanged, this, &NewComponentDialog::updateDialogState);
    connect(m_uidBox, &QLineEdit::textChanged, this, &NewComponentDialog::updateDialogState);
    m_nameBox->setFocus();
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    // Has to be read before the first updateDialogState(), which may overwrite the placeholder.
    // Read later, it could hold a proposal, and uid() would then take that proposal for the plain
    // hint and return nothing.
    m_initialPlaceholder = m_uidBox->placeholderText();
    updateDialogState();
}

NewComponentDialog::~NewComponentDialog() = default;

void NewComponentDialog::buildForm()
{
    setObjectName(QStringLiteral("NewComponentDialog"));
    setWindowTitle(tr("Add Empty Component"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/icons/toolbar/copy")));
    resize(345, 146);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("nameTextBox"));
    m_nameBox->setPlaceholderText(tr("Name"));
    m_uidBox = new QLineEdit(this);
    m_uidBox->setObjectName(QStringLiteral("uidTextBox"));
    m_uidBox->setPlaceholderText(tr("uid"));
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_nameBox);
    layout->addWidget(m_uidBox);
    layout->addWidget(line);
    layout->addWidget(m_buttonBox);
    setTabOrder(m_nameBox, m_uidBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void NewComponentDialog::setUidBlacklist(const QStringList &uids)
{
    m_uidBlacklist = uids;
    // The uid already in the form may be on the new list, so OK is judged again at once.
    updateDialogState();
}

QString NewComponentDialog::name() const
{
    return m_nameBox->text().trimmed();
}

QString NewComponentDialog::uid() const
{
    const QString typed = m_uidBox->text().trimmed();
    if (!typed.isEmpty())
        return typed;
    const QString proposed = m_uidBox->placeholderText().trimmed();
    // The original hint is a label, not a uid, so it counts as no proposal.
    if (proposed.isEmpty() || proposed == m_initialPlaceholder)
        return {};
    return proposed;
}

void NewComponentDialog::updateDialogState()
{
    QString stem;
    // Only the letters a to z survive: "My Mod 2" gives "mymod" and proposes
    // "org.zephlor.custom.mymod". A name such as "123" leaves nothing, so the original hint
    // returns and a uid must be typed.
    for (const QChar c : m_nameBox->text().toLower()) {
        if (c >= u'a' && c <= u'z')
            stem += c;
    }
    m_uidBox->setPlaceholderText(stem.isEmpty() ? m_initialPlaceholder
                                                : QStringLiteral("org.zephlor.custom.") + stem);

    // The uid names the component's file in the instance: one that is no component id (a path,
    // "..") could write outside the patches or over the component list itself.
    const QString chosen = uid();
    // uid() reads the placeholder, so this check has to follow the update above. The blacklist
    // comparison is exact, including case.
    const bool usable = !name().isEmpty() && !chosen.isEmpty() && VersionFile::isValidUid(chosen) &&
                        !m_uidBlacklist.contains(chosen);
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(usable);
}
