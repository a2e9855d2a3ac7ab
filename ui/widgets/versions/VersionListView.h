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
    // The reason the last load failed, shown in the error display when the owner set no
    // load-error text of its own.
    void setLoadFailure(const QString &reason);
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
    QString m_failureText;
    EmptyMode m_emptyMode = EmptyMode::Unset;
};
