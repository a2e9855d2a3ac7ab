#pragma once

#include "meta/BaseVersion.h"

#include <QDialog>

class BaseVersionList;
class QDialogButtonBox;
class QPushButton;
class VersionSelectWidget;

// A small modal chooser over a version list, with a reload button; gives back the chosen entry.
class VersionSelectDialog : public QDialog {
    Q_OBJECT

public:
    VersionSelectDialog(BaseVersionList *list, const QString &title, QWidget *parent = nullptr,
                        bool cancelable = true);

    int exec() override;
    // Everything exec does short of running the dialog: shows it without blocking, attaches the
    // list and starts its load.
    void openWithList();

    BaseVersion::Ptr selectedVersion() const;
    void setCurrentVersion(const QString &version);
    void setEmptyString(const QString &text);
    void setEmptyErrorString(const QString &text);
    void setExactFilter(const QString &text);
    void setExactIfPresentFilter(const QString &text);
    void setResizeOn(int column);

    VersionSelectWidget *versionsWidget() const { return m_versionsWidget; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

private slots:
    void on_refreshButton_clicked();

private:
    VersionSelectWidget *m_versionsWidget;
    QPushButton *m_refreshButton;
    QDialogButtonBox *m_buttonBox;
    BaseVersionList *m_list; // not owned
    QString m_currentVersion;
    int m_resizeOnColumn = -1;
};
