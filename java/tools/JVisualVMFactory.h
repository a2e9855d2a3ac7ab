#pragma once

#include "java/tools/BaseProfilerFactory.h"

// VisualVM, opened on the game's process.
class JVisualVMFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    // The default path is the program found on the search path, "jvisualvm" before "visualvm".
    void registerSettings(SettingsObject &settings) override;
    BaseExternalTool *createTool(QObject *instance, QObject *parent = nullptr) override;
    // The path is an executable file whose name contains "visualvm".
    bool checkPath(const QString &path, QString *error) override;
    // Checks "JVisualVMPath".
    bool check(QString *error) override;
};
