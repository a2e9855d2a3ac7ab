#pragma once

#include "core/tasks/Task.h"
#include "core/text/Filters.h"
#include "meta/BaseVersion.h"
#include "ui/widgets/versions/VersionListView.h"

#include <QPointer>
#include <QWidget>

class BaseVersionList;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class VersionProxyModel;

// The picker for one version list: a table of versions, a search box under it and a thin
// progress bar while the list loads. It loads the list when needed, preselects the preferred
// or the recommended version once, and reports every change of the current row.
class VersionSelectWidget : public QWidget {
    Q_OBJECT

public:
    explicit VersionSelectWidget(QWidget *parent = nullptr);
    ~VersionSelectWidget() override;

    void attachVersionList(BaseVersionList *list, bool forceLoad = false);
    void reloadList(bool force = false);
    void setPreferredVersion(const QString &version);
    void selectPreferredVersion();
    void selectRecommendedVersion();
    BaseVersion::Ptr currentVersion() const;

    void setEmptyText(const QString &text);
    void setLoadErrorText(const QString &text);
    void setResizeColumn(int column);
    int resizeColumn() const { return m_resizeColumn; }
    void filterByEquality(const QString &text);
    void filterByValueOrEmpty(const QString &text);
    void applyFilter(int role, Filters::Filter filter);

    VersionListView *listView() const { return m_listView; }
    VersionProxyModel *proxyModel() const { return m_proxyModel; }
    QLineEdit *searchBox() const { return m_search; }
    QProgressBar *progressBar() const { return m_progressBar; }

signals:
    void selectedVersionChanged(BaseVersion::Ptr version);
    // The list could not be loaded: the view now shows why, and nothing new is selected.
    void loadFailed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onTaskSucceeded();
    void onTaskFailed(const QString &reason);
    void changeProgress(qint64 current, qint64 total);
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

private:
    void afterLoad(VersionListView::EmptyMode emptyMode);
    void releaseLoadTask();
    void selectRow(const QModelIndex &index);
    void searchEdited(const QString &text);

    QString m_preferredVersion;
    QPointer<BaseVersionList> m_versionList; // not owned
    VersionProxyModel *m_proxyModel;         // owned: our child
    int m_resizeColumn = 0;
    Task::Ptr m_loadTask;
    bool m_initialSelectionDone = false;
    QVBoxLayout *m_layout;
    VersionListView *m_listView;
    QLineEdit *m_search;
    QProgressBar *m_progressBar;
};
