#pragma once

#include <QList>
#include <QString>

// How bad a problem is; a larger value is worse.
enum class ProblemSeverity { None = 0, Warning = 1, Error = 2 };

struct PatchProblem {
    ProblemSeverity severity = ProblemSeverity::None;
    QString description;

    bool operator==(const PatchProblem &) const = default;
};

// Anything that reports problems: version files, components and launch profiles.
class ProblemProvider {
public:
    virtual ~ProblemProvider() = default;

    virtual QList<PatchProblem> problems() const = 0;
    // The worst severity among the problems; None without any.
    virtual ProblemSeverity problemSeverity() const = 0;
};
