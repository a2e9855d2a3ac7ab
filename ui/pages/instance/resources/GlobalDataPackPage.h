#pragma once

#include "ui/pages/BasePage.h"

#include <QPointer>
#include <QWidget>

class BaseInstance;
class DataPackPage;
class MinecraftInstance;
class QVBoxLayout;

// The instance page "Data Packs": the data packs every world of the instance gets. Listed while
// the instance has them switched on; it holds a data pack page over the instance-wide folder and
// builds it anew whenever that folder or the switch changes.
//
// The instance drops its data pack model on those changes before this page hears of them: the old
// inner page finds its model gone and is taken down without touching it.
class GlobalDataPackPage : public QWidget, public BasePage {
public:
    // instance: not owned; one that is no game instance has no data packs and shows nothing.
    explicit GlobalDataPackPage(BaseInstance *instance);

    QString id() const override { return QStringLiteral("datapacks"); }
    QString displayName() const override;
    QIcon icon() const override;
    QString helpPage() const override;
    bool apply() override;
    bool shouldDisplay() const override;
    void opened() override;
    void closed() override;
    void setParentContainer(BasePageContainer *parentContainer) override;

    // Drops the inner page and, while the switch is on, builds one over the current folder.
    void updateContent();
    // Null while there is none.
    DataPackPage *innerPage() const { return m_inner; }

private:
    bool isSelected() const;

    QPointer<MinecraftInstance> m_instance;
    QPointer<DataPackPage> m_inner;  // child, in the layout
    QVBoxLayout *m_layout = nullptr; // owned by the widget
};
