#pragma once

#include "core/Expected.h"
#include "ui/pages/BasePage.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class NewInstanceDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// The new-instance page that imports a modpack or an exported instance from a local file or a
// link. Every change of the address re-evaluates it; an importable one is offered to the dialog
// as an import task. A "curseforge" link is first resolved to its download address through the
// CurseForge web service, once the user has stopped typing.
class ImportPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    explicit ImportPage(NewInstanceDialog *dialog);
    ~ImportPage() override;

    QString id() const override { return QStringLiteral("import"); }
    QString displayName() const override { return tr("Import"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("viewfolder")); }
    QString helpPage() const override { return QStringLiteral("Zip-import"); }
    void opened() override { updateState(); }
    void retranslate() override;

    // Puts the address into the field and evaluates it.
    void setUrl(const QString &url);
    // The further fields of the link ("pack_id", ...) that every offered task gets.
    void setExtraInfo(const QMap<QString, QString> &extraInfo);

    QLineEdit *addressEdit() const { return m_modpackEdit; }

public slots:
    void on_modpackBtn_clicked();
    void updateState();

protected:
    void changeEvent(QEvent *event) override;

private:
    void createForm();
    void offerImport(const QUrl &url, const QString &name, const QMap<QString, QString> &extraInfo);
    void offerLocalFile(const QString &text, const QUrl &url);
    // Waits for the typing to stop before the link is looked up.
    void scheduleCurseForgeLookup(const QUrl &url);
    void lookUpCurseForgeLink();
    void curseForgeRecordArrived(const Expected<QJsonObject> &record, const QString &addonId,
                                 const QString &fileId);
    void showError(const QString &text);

    NewInstanceDialog *m_dialog; // not owned
    QLabel *m_modpackLabel = nullptr;
    QLineEdit *m_modpackEdit = nullptr;
    QPushButton *m_modpackBtn = nullptr;
    QList<QLabel *> m_kindLabels;
    QMap<QString, QString> m_extraInfo;
    QTimer m_lookupDelay;
    QUrl m_pendingLookup;
};
