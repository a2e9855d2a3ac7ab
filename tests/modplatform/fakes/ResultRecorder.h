#pragma once

#include "modplatform/ResourceAPI.h"

#include <QString>

// The handlers of one query, recording what they were called with. A query must call exactly
// one of them, once: calls() is then 1.
template <typename T> struct ResultRecorder {
    int succeeded = 0;
    int failed = 0;
    int aborted = 0;
    T result{};
    QString reason;
    int status = 0;

    int calls() const { return succeeded + failed + aborted; }

    ResourceAPI::ResultHandlers<T> handlers()
    {
        return {
            [this](T &value) {
                ++succeeded;
                result = value;
            },
            [this](const QString &why, int httpStatus) {
                ++failed;
                reason = why;
                status = httpStatus;
            },
            [this] { ++aborted; },
        };
    }
};
