/*
 * Emits the stored lines as one batch and succeeds at once; a single line is wrapped in a list, so
 * both constructors share one path.
 */
#include "minecraft/launch/steps/checks/TextPrint.h"

TextPrint::TextPrint(LaunchTask *parent, const QStringList &lines, MessageLevel level)
    : LaunchStep(parent), m_lines(lines), m_level(level)
{
}

TextPrint::TextPrint(LaunchTask *parent, const QString &line, MessageLevel level)
    : TextPrint(parent, QStringList{line}, level)
{
}

void TextPrint::executeTask()
{
    emit logLines(m_lines, m_level);
    emitSucceeded();
}
