/*
 * Shows the log of an instance's current launch in a read-only list; each launch change swaps the
 * model under the same view.
 */
#include "ui/pages/instance/LogPage.h"

#include "core/logs/LogModel.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/launch/LaunchTask.h"

#include <QListView>
#include <QVBoxLayout>

LogPage::LogPage(BaseInstance *instance, QWidget *parent) : QWidget(parent), m_instance(instance)
{
    m_view = new QListView(this);
    // The view measures one row and assumes that height for the rest, which keeps long logs quick.
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(instance, &BaseInstance::launchTaskChanged, this, &LogPage::showLaunch);
    // The signal reports only later changes, so a launch already under way is fetched here.
    showLaunch(instance->launchTask());
}

void LogPage::showLaunch(LaunchTask *launch)
{
    // A list view shows each line's text as it is: game output is never read as markup.
    m_model = launch ? launch->ensureLogModel() : shared_qobject_ptr<LogModel>();
    m_view->setModel(m_model.get());
    if (m_model)
        m_view->scrollToBottom();
}
