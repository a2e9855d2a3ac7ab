#pragma once

#include "ui/pages/BasePageProvider.h"

#include <QObject>
#include <QPointer>

class BaseInstance;

// The pages of one instance's window, in their fixed order.
class InstancePageProvider : public QObject, public BasePageProvider {
    Q_OBJECT

public:
    explicit InstancePageProvider(BaseInstance *instance);

    QList<BasePage *> getPages() override;
    QString dialogTitle() override;

private:
    QPointer<BaseInstance> m_instance;
};
