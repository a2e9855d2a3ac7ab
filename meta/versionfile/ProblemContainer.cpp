/*
 * Collects problems in the order they are added and tracks the worst severity alongside, so asking
 * for it needs no search.
 */
#include "meta/versionfile/ProblemContainer.h"

QList<PatchProblem> ProblemContainer::problems() const
{
    return m_problems;
}

ProblemSeverity ProblemContainer::problemSeverity() const
{
    return m_severity;
}

void ProblemContainer::addProblem(ProblemSeverity severity, const QString &description)
{
    if (severity > m_severity)
        m_severity = severity;
    m_problems.append(PatchProblem{severity, description});
}
