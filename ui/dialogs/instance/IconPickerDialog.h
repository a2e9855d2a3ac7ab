#pragma once

#include <QDialog>
#include <QItemSelection>
#include <QString>

#include <optional>

class IconList;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;

// Lets the user choose an instance icon from the icon list, filtered by text and by category,
// and add, remove or find the image files of the icons folder.
class IconPickerDialog : public QDialog {
    Q_OBJECT

public:
    // icons: the list to pick from; not owned, must outlive the dialog.
    explicit IconPickerDialog(IconList *icons, QWidget *parent = nullptr);
    ~IconPickerDialog() override;

    // Preselects the key and runs the dialog; the dialog's result.
    int execSelecting(const QString &key);
    // Runs a picker over parent starting at key; the key picked, nothing when cancelled or
    // without icons.
    static std::optional<QString> pick(IconList *icons, QWidget *parent, const QString &key);

    QListView *iconView() const { return m_iconView; }
    QComboBox *categoryBox() const { return m_contextCombo; }
    QLineEdit *searchLine() const { return m_searchLine; }
    QPushButton *removeButton() const { return m_removeButton; }

    // After acceptance the chosen key; after rejection the preselected or last selected one.
    QString selectedIconKey;

public slots:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void activated(const QModelIndex &index);
    void delayed_scroll(const QModelIndex &index);
    void addNewIcon();
    void removeSelectedIcon();
    void openFolder();
    void filterIcons(const QString &text);
    void filterIconsByCategory(int category);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createForm();
    // Makes the selected row the view's current one; -1 selects nothing.
    void selectRow(int sourceRow);

    IconList *m_icons; // not owned
    QComboBox *m_contextCombo = nullptr;
    QLineEdit *m_searchLine = nullptr;
    QListView *m_iconView = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_removeButton = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr; // child
};
