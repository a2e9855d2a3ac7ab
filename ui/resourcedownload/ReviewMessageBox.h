#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The modal tree in which the user reviews resources before something is done with them: one
// root row "Resources", one ticked (or unticked) row per resource under it, and detail lines
// below each. The user of the box fills it, runs it and, once accepted, reads which rows are
// unticked. Rows are never removed. Every text in the tree is plain text.
class ReviewMessageBox : public QDialog {
    Q_OBJECT

public:
    struct ReviewEntry {
        QString name;
        QString filename;
        QString provider;
        QStringList requiredBy; // names of the resources that need this one
        QString versionType;
        bool enabled = true; // whether the row starts ticked
        // What the user of the box knows the row by (a provider and project id); empty: the name.
        // Two rows of one name stay two rows.
        QString key = {};
    };

    // Under this role a resource row keeps its key; a detail line keeps its bare value under
    // Qt::UserRole (what Ctrl+C copies).
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit ReviewMessageBox(QWidget *parent = nullptr);
    ~ReviewMessageBox() override;

    // noun: the translated plural of the resources ("mods", "resource packs", ...).
    void setResourceKind(const QString &noun);
    void addResourceEntry(const ReviewEntry &entry);
    // The texts of the unticked resource rows, in row order.
    QStringList uncheckedResourceNames() const;
    // The keys of the unticked resource rows, in row order.
    QStringList uncheckedResourceKeys() const;

protected slots:
    // The first click unticks every dependency row, the next ticks them all again, and so on.
    void on_toggleDepsButton_clicked();

protected:
    // A new resource row under the root: ticked when enabled, else unticked with the tooltip
    // that the resource may be installed already; expanded.
    QTreeWidgetItem *addResourceRow(const QString &name, bool enabled, const QString &key);
    // A detail line "label" showing value, which it also keeps as its bare value.
    static QTreeWidgetItem *addDetailLine(QTreeWidgetItem *row, const QString &label, const QString &value);
    // "Required by: %1" for one name, a "Required by:" line with one line per name for more;
    // the row then counts as a dependency and the toggle button shows. Nothing for no names.
    void addRequiredBy(QTreeWidgetItem *row, const QStringList &names);
    QTreeWidgetItem *root() const { return m_root; }
    void changeEvent(QEvent *event) override;

    QLabel *m_explainLabel = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_toggleDepsButton = nullptr;
    QLabel *m_onlyCheckedLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

private:
    void buildForm();
    void retranslate();
    void rootCollapsed(QTreeWidgetItem *item);
    void copyCurrent() const;
    QStringList unchecked(int role) const;

    QTreeWidgetItem *m_root = nullptr; // owned by the tree
    QList<QTreeWidgetItem *> m_dependencyRows;
    bool m_dependenciesTicked = true;
};
