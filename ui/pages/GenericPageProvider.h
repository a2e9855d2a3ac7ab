#pragma once

#include "ui/pages/BasePageProvider.h"

#include <QList>
#include <QString>

#include <functional>

// A page provider made of page creators: the pages are built, in the order added, only when a
// dialog asks for them.
class GenericPageProvider : public BasePageProvider {
public:
    explicit GenericPageProvider(const QString &dialogTitle) : m_dialogTitle(dialogTitle) {}

    template <typename Page>
    void addPage()
    {
        m_creators.append([] { return static_cast<BasePage *>(new Page()); });
    }

    QList<BasePage *> getPages() override
    {
        QList<BasePage *> pages;
        for (const auto &create : m_creators)
            pages.append(create());
        return pages;
    }
    QString dialogTitle() override { return m_dialogTitle; }

private:
    QString m_dialogTitle;
    QList<std::function<BasePage *()>> m_creators;
};
