#pragma once

#include "ui/pages/BasePage.h"

#include <QCoreApplication>
#include <QWidget>

// The "Accounts" page of the settings dialog. Its settings come with the settings pages; until
// then the page is empty.
class AccountListPage : public QWidget, public BasePage {
public:
    AccountListPage() = default;

    QString id() const override { return QStringLiteral("accounts"); }
    QString displayName() const override { return QCoreApplication::translate("AccountListPage", "Accounts"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("accounts")); }
};
