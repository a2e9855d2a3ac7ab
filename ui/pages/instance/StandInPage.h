#pragma once

#include "ui/pages/BasePage.h"

#include <QWidget>

#include <functional>

// An instance page whose content is not built yet: it has its place, id, icon and listing rule
// in the instance's window, and an empty body. The named page classes derive from it until
// they are built.
class StandInPage : public QWidget, public BasePage {
public:
    // shouldDisplay: whether the page is listed, asked each time; empty lists it always.
    StandInPage(const QString &pageId, const QString &iconName, const QString &helpPageId,
                std::function<bool()> shouldDisplay = {});

    QString id() const override { return m_id; }
    QIcon icon() const override { return QIcon::fromTheme(m_iconName); }
    QString helpPage() const override { return m_helpPage; }
    bool shouldDisplay() const override { return !m_shouldDisplay || m_shouldDisplay(); }

private:
    QString m_id;
    QString m_iconName;
    QString m_helpPage;
    std::function<bool()> m_shouldDisplay;
};
