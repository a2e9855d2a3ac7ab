#pragma once

#include <QObject>

// Where the pages that mirror global settings learn of the global settings dialog: the program
// announces here that the dialog is about to open and that it applied. An instance's settings
// page saves before the dialog opens and reloads after it applied, in whatever window it is.
class GlobalSettingsSignals : public QObject {
    Q_OBJECT

public:
    static GlobalSettingsSignals &instance();

signals:
    void aboutToOpen();
    void applied();

private:
    GlobalSettingsSignals() = default;
};
