#pragma once

#include "ui/pages/BasePage.h"

#include <QPointer>
#include <QWidget>

class BaseInstance;
class QTextEdit;

// Free notes kept with an instance in its setting "notes". The text is edited and stored as plain
// text: what the user typed, markup included, is what the next window shows.
class NotesPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    explicit NotesPage(BaseInstance *instance, QWidget *parent = nullptr);

    QString id() const override { return QStringLiteral("notes"); }
    QString displayName() const override { return tr("Notes"); }
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("Notes"); }
    // Stores the editor's text; never refuses.
    bool apply() override;

    QTextEdit *editor() const { return m_editor; }

private:
    QPointer<BaseInstance> m_instance;
    QTextEdit *m_editor = nullptr;
};
