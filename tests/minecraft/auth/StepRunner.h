#pragma once

#include "minecraft/auth/AuthStep.h"

#include <QSignalSpy>
#include <QTest>

// What a login step reported: its one outcome and message.
struct StepOutcome {
    int reports = 0;
    AccountTaskState state = AccountTaskState::Created;
    QString message;
};

// Performs the step and waits for its report; a step must report exactly once.
inline StepOutcome runStep(AuthStep &step, int timeoutMs = 10000)
{
    QSignalSpy finished(&step, &AuthStep::finished);
    step.perform();
    if (finished.isEmpty())
        finished.wait(timeoutMs);
    QTest::qWait(20); // a second report would come now
    StepOutcome outcome;
    outcome.reports = int(finished.count());
    if (!finished.isEmpty()) {
        outcome.state = finished.at(0).at(0).value<AccountTaskState>();
        outcome.message = finished.at(0).at(1).toString();
    }
    return outcome;
}
