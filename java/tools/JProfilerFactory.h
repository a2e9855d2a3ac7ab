#pragma once

#include "java/tools/BaseProfilerFactory.h"

// JProfiler, attached to the game through its own enabling tool.
class JProfilerFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    void registerSettings(SettingsObject &settings) override;
    BaseExternalTool *createTool(QObject *instance, QObject *parent = nullptr) override;
    // The path is JProfiler's installation folder: it holds "bin/agent.jar" and the
    // "bin/jprofiler" program.
    bool checkPath(const QString &path, QString *error) override;
    // Checks "JProfilerPath".
    bool check(QString *error) override;
};
