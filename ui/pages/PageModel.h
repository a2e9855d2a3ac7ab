#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QList>

class BasePage;

// The pages of one container, in provider order: the name and icon of each. The pages belong
// to the container's widget tree; the model only points to them.
class PageModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit PageModel(QObject *parent = nullptr);

    void setPages(const QList<BasePage *> &pages);
    const QList<BasePage *> &pages() const { return m_pages; }
    // The first page with that id; null when none has it.
    BasePage *findPageById(const QString &pageId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<BasePage *> m_pages; // not owned
    // Stands in for a page without an icon, so every row keeps the same indentation.
    QIcon m_emptyIcon;
};
