#pragma once

#include "ui/pages/BasePageContainer.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

class BaseInstance;

// The window of one instance. Its pages (log, version, mods, settings, ...) come with the
// instance pages; until then it shows the instance's name and remembers the page asked for.
class InstanceWindow : public QMainWindow, public BasePageContainer {
    Q_OBJECT

public:
    explicit InstanceWindow(BaseInstance *instance, QWidget *parent = nullptr);

    bool selectPage(const QString &pageId) override;
    bool applyPages() override;
    QString selectedPageId() const { return m_selectedPage; }
    BaseInstance *instance() const;

signals:
    void isClosing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<BaseInstance> m_instance;
    QString m_selectedPage;
};
