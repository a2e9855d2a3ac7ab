#include "ui/pages/instance/NotesPage.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"

#include <QTextEdit>
#include <QVBoxLayout>

NotesPage::NotesPage(BaseInstance *instance, QWidget *parent) : QWidget(parent), m_instance(instance)
{
    setObjectName(QStringLiteral("NotesPage"));
    resize(731, 538);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(0, 0, margins.right(), 0);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setTabChangesFocus(true);
    m_editor->setAcceptRichText(false);
    m_editor->setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse |
                                      Qt::LinksAccessibleByKeyboard);
    layout->addWidget(m_editor);

    // Plain text both ways: notes that look like HTML are shown and saved as the user typed them,
    // not rendered on loading and flattened on the next apply.
    if (m_instance)
        m_editor->setPlainText(m_instance->notesText());
}

QIcon NotesPage::icon() const
{
    const QIcon notes = QIcon::fromTheme(QStringLiteral("notes"));
    return notes.isNull() ? QIcon::fromTheme(QStringLiteral("news")) : notes;
}

bool NotesPage::apply()
{
    if (m_instance)
        m_instance->settingsObject()->setValue(QStringLiteral("notes"), m_editor->toPlainText());
    return true;
}
