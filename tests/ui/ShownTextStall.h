#pragma once

#include "tests/common/StallMeter.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QSignalSpy>
#include <QTest>

// Shows `window` until its view has shown the text it was given, widens the window by 120
// pixels and lets the layout run on: the longest stall the meter saw from its start, in ms, or
// -1 when the text was not shown in time. The meter is started before the text is given, so
// that whatever the giving costs the interface thread is counted.
inline qint64 stallShowingAndWidening(StallMeter &meter, QWidget &window, ProjectDescriptionPage &view)
{
    QSignalSpy shown(&view, &ProjectDescriptionPage::descriptionShown);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return -1;
    if (shown.isEmpty() && !shown.wait(30000))
        return -1;
    view.viewport()->grab();
    window.resize(window.width() + 120, window.height());
    view.viewport()->grab();
    // The rest of the layout runs in steps between the timer's ticks.
    const qint64 ticks = meter.ticks();
    if (!QTest::qWaitFor([&] { return meter.ticks() > ticks + 20; }, 30000))
        return -1;
    return meter.longestMs();
}
