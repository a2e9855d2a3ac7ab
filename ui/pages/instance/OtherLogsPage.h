#pragma once

#include "ui/pages/BasePage.h"

#include <QWidget>

class BaseInstance;
class QAbstractItemModel;
class QListView;

// The log files of an instance's log folders, or of the launcher's own log folder when there is
// no instance. Until the file browser comes, the launcher's page shows its current log.
class OtherLogsPage : public QWidget, public BasePage {
public:
    // instance: null for the launcher's own logs.
    OtherLogsPage(const QString &pageId, const QString &displayName, const QString &helpPageId,
                  BaseInstance *instance = nullptr, QWidget *parent = nullptr);

    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("log")); }
    QString helpPage() const override { return m_helpPage; }

    // The launcher's log as it is being written (the page does not own it).
    void setCurrentLog(QAbstractItemModel *log);

private:
    QListView *m_view = nullptr;
    QString m_id;
    QString m_displayName;
    QString m_helpPage;
};
