#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <QStringList>

// Writes fixed lines to the launch log at one level, such as the game folder or the launcher's
// version at the top of the log.
class TextPrint : public LaunchStep {
    Q_OBJECT

public:
    TextPrint(LaunchTask *parent, const QStringList &lines, MessageLevel level);
    TextPrint(LaunchTask *parent, const QString &line, MessageLevel level);

    bool isAbortable() const override { return true; }

protected:
    void executeTask() override;

private:
    QStringList m_lines;
    MessageLevel m_level;
};
