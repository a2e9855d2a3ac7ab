#pragma once

#include "core/QObjectPtr.h"
#include "ui/pages/BasePage.h"

#include <QPointer>
#include <QWidget>

class BaseInstance;
class LaunchTask;
class LogModel;
class QListView;

// The log of the instance's current launch, one line per row as plain text; it follows the
// instance to each new launch. Searching, colours and uploads come later.
class LogPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    explicit LogPage(BaseInstance *instance, QWidget *parent = nullptr);

    QString id() const override { return QStringLiteral("console"); }
    QString displayName() const override { return tr("Minecraft Log"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("log")); }
    QString helpPage() const override { return QStringLiteral("Minecraft-Logs"); }

private:
    void showLaunch(LaunchTask *launch);

    QPointer<BaseInstance> m_instance;
    shared_qobject_ptr<LogModel> m_model; // the launch's, kept while shown
    QListView *m_view = nullptr;
};
