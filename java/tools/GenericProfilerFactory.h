#pragma once

#include "java/tools/BaseProfilerFactory.h"

// A profiler that only reports the game's process id, for any tool the user attaches by hand.
class GenericProfilerFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    // It has no settings.
    void registerSettings(SettingsObject &settings) override;
    BaseExternalTool *createTool(QObject *instance, QObject *parent = nullptr) override;
    // Always usable.
    bool checkPath(const QString &path, QString *error) override;
    bool check(QString *error) override;
};
