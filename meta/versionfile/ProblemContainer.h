#pragma once

#include "meta/versionfile/ProblemProvider.h"

// A problem provider that collects what its owner finds.
class ProblemContainer : public ProblemProvider {
public:
    QList<PatchProblem> problems() const override;
    ProblemSeverity problemSeverity() const override;
    virtual void addProblem(ProblemSeverity severity, const QString &description);

private:
    QList<PatchProblem> m_problems;
    ProblemSeverity m_severity = ProblemSeverity::None;
};
