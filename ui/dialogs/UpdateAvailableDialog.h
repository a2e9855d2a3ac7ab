#pragma once

#include <QDialog>
#include <QString>

// Offers a program update: the running and the available version and the release notes. Its
// result says what the user chose; closing the window otherwise gives Rejected.
class UpdateAvailableDialog : public QDialog {
    Q_OBJECT

public:
    enum Result { Install = 10, DontInstall = 11, Skip = 12 };

    // releaseNotes: Markdown from the update's publisher.
    UpdateAvailableDialog(const QString &currentVersion, const QString &availableVersion,
                          const QString &releaseNotes, QWidget *parent = nullptr);
};
