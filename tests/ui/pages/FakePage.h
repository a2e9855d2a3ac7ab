#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/GenericPageProvider.h"

#include <QStringList>
#include <QWidget>

// A page that writes what is done to it into a shared journal ("open:a", "close:a", "apply:a",
// "retranslate:a"), and that can refuse to apply or ask not to be listed.
class FakePage : public QWidget, public BasePage {
public:
    FakePage(const QString &pageId, QStringList *journal) : m_id(pageId), m_journal(journal) {}

    QString id() const override { return m_id; }
    QString displayName() const override { return name.isEmpty() ? m_id.toUpper() : name; }
    QIcon icon() const override { return {}; }
    bool apply() override
    {
        m_journal->append(QStringLiteral("apply:") + m_id);
        return !refuses;
    }
    bool shouldDisplay() const override { return listed; }
    QString helpPage() const override { return help; }
    void opened() override { m_journal->append(QStringLiteral("open:") + m_id); }
    void closed() override { m_journal->append(QStringLiteral("close:") + m_id); }
    void retranslate() override { m_journal->append(QStringLiteral("retranslate:") + m_id); }

    QString name;
    QString help;
    bool refuses = false;
    bool listed = true;

private:
    QString m_id;
    QStringList *m_journal;
};

// A provider of fake pages with the given ids; the pages it made last stay reachable.
class FakePageProvider : public GenericPageProvider {
public:
    FakePageProvider(const QStringList &ids, QStringList *journal)
        : GenericPageProvider(QStringLiteral("Fake pages"))
    {
        for (const QString &pageId : ids) {
            addPageCreator([this, pageId, journal] {
                auto *page = new FakePage(pageId, journal);
                page->listed = !unlisted.contains(pageId);
                made[pageId] = page;
                return static_cast<BasePage *>(page);
            });
        }
    }

    QHash<QString, FakePage *> made; // not owned
    QStringList unlisted;            // made not wanting to be listed
};
