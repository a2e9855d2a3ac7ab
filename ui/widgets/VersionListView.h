#pragma once

#include <QTreeView>

// A flat table of versions that draws a centred message bubble when it has no rows: the empty
// text, or the load-error text once the owner says so.
class VersionListView : public QTreeView {
    Q_OBJECT

public:
    enum class EmptyMode { Unset, EmptyText, ErrorText };

    explicit VersionListView(QWidget *parent = nullptr);

    void setEmptyText(const QString &text);
    void setLoadErrorText(const QString &text);
    void setEmptyMode(EmptyMode mode);
    EmptyMode emptyMode() const { return m_emptyMode; }
    // The text the bubble shows now.
    QString currentEmptyText() const;

    void setModel(QAbstractItemModel *model) override;

public slots:
    void reset() override;

protected slots:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateEmptyMessage();
    void paintEmptyBubble(QPaintEvent *event);

    int m_itemCount = 0;
    QString m_emptyText;
    QString m_errorText;
    EmptyMode m_emptyMode = EmptyMode::Unset;
};
