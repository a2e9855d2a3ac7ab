#pragma once

#include "ui/pages/BasePageProvider.h"

#include <QList>
#include <QString>

#include <functional>

// A page provider made of a title and page creators: the pages are built, in the order the
// creators were added, each time a window asks for them.
class GenericPageProvider : public BasePageProvider {
public:
    using PageCreator = std::function<BasePage *()>;

    explicit GenericPageProvider(const QString &dialogTitle) : m_dialogTitle(dialogTitle) {}
    virtual ~GenericPageProvider() = default;

    GenericPageProvider(const GenericPageProvider &) = delete;
    GenericPageProvider &operator=(const GenericPageProvider &) = delete;

    QList<BasePage *> getPages() override
    {
        QList<BasePage *> pages;
        for (const PageCreator &create : std::as_const(m_creators))
            pages.append(create());
        return pages;
    }
    QString dialogTitle() override { return m_dialogTitle; }

    void addPageCreator(PageCreator creator) { m_creators.append(std::move(creator)); }

    template <typename Page> void addPage()
    {
        addPageCreator([] { return static_cast<BasePage *>(new Page()); });
    }

private:
    QList<PageCreator> m_creators;
    QString m_dialogTitle;
};
