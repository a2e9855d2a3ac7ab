#pragma once

#include "ui/pages/BasePage.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class BaseInstance;
class LogFolders;
class LogFormatProxyModel;
class LogModel;
class LogView;
class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLineEdit;
class QPushButton;

// A browser of log files on disk: with an instance, the files of its log folders; without one
// (the launcher's log window), the files of the launcher's "logs" folder after "Current logs",
// the launcher's own live log. A chosen file, plain or gzip-compressed, is read into a log model
// and shown coloured by level; the user searches, copies, uploads and deletes the files. The
// list follows the folders while the page is open.
class OtherLogsPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    // Files larger than this are not read.
    static constexpr qint64 maxFileSize = qint64(12) << 20;

    // instance: null for the launcher's own logs.
    OtherLogsPage(const QString &pageId, const QString &displayName, const QString &helpPageId,
                  BaseInstance *instance = nullptr, QWidget *parent = nullptr);
    ~OtherLogsPage() override;

    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("log")); }
    QString helpPage() const override { return m_helpPage; }
    void opened() override;
    void closed() override;
    void retranslate() override;

    // Without an instance: the launcher's live log that "Current logs" shows (not owned). The
    // page takes its wrap, colour and suspended options.
    void setCurrentLog(LogModel *log);

protected:
    // The page's questions and error boxes; a test answers them by overriding.
    virtual bool askYesNo(const QString &title, const QString &text);
    virtual bool askOkCancel(const QString &title, const QString &text, const QString &details);
    virtual void showError(const QString &text, const QString &details);

private slots:
    void populateSelectLogBox();
    void on_selectLogBox_currentIndexChanged(int index);
    void on_btnReload_clicked();
    void on_btnPaste_clicked();
    void on_btnCopy_clicked();
    void on_btnDelete_clicked();
    void on_btnClean_clicked();
    void on_btnBottom_clicked();
    void on_trackLogCheckbox_clicked(bool checked);
    void on_wrapCheckbox_clicked(bool checked);
    void on_colorCheckbox_clicked(bool checked);
    void on_findButton_clicked();

private:
    void setupForm();
    void reload();
    // Reads the current file into the model; false when a message replaced the view instead.
    bool readFile(const QString &path, LogModel &model);
    QStringList listLogFiles() const;
    void enableControls(bool enabled);
    void updateReloadButton();
    void applyOptionsToModel();
    void takeOptionsFromModel();
    // The model through the proxy in the view, scrolled to the end.
    void showModel(LogModel *model);
    // A text in place of the view's content.
    void showMessage(const QString &text);
    std::unique_ptr<LogModel> makeFileModel() const;

    QComboBox *m_selectLogBox = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QPushButton *m_btnClean = nullptr;
    QCheckBox *m_trackLogCheckbox = nullptr;
    QCheckBox *m_wrapCheckbox = nullptr;
    QCheckBox *m_colorCheckbox = nullptr;
    QPushButton *m_btnCopy = nullptr;
    QPushButton *m_btnPaste = nullptr;
    QPushButton *m_btnReload = nullptr;
    LogView *m_text = nullptr;
    QLineEdit *m_searchBar = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_btnBottom = nullptr;

    QString m_id;
    QString m_displayName;
    QString m_helpPage;
    BaseInstance *m_instance = nullptr; // not owned
    QString m_basePath;
    QStringList m_searchFolders;
    // Lists the files and is the one way they are deleted.
    std::unique_ptr<LogFolders> m_logFolders;
    // Relative to the base folder; empty when nothing or "Current logs" is shown.
    QString m_currentFile;
    QFileSystemWatcher *m_watcher = nullptr; // child
    LogFormatProxyModel *m_proxy = nullptr;  // child
    // With an instance: the one model of every file read (child).
    LogModel *m_instanceModel = nullptr;
    // Without an instance: the model of the file read last; a new file replaces it.
    std::unique_ptr<LogModel> m_fileModel;
    QPointer<LogModel> m_launcherLog;
    // The model shown now: one of the three above, or none.
    QPointer<LogModel> m_model;
};
