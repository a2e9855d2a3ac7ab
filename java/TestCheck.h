#pragma once

#include "java/JavaChecker.h"

#include <QObject>
#include <QString>

#include <memory>

class JavaPrompts;

namespace JavaCommon {

// The "Test" button of the Java settings: checks the argument text, runs the checker once on
// the bare executable and, when that works, once more with the user's arguments and maximum
// memory, and shows the outcome. Emits finished exactly once per test, whatever happened.
class TestCheck : public QObject {
    Q_OBJECT

public:
    // The minimum memory is kept but not used: the second run takes the maximum for both, so a
    // maximum the machine cannot reserve fails the test.
    TestCheck(std::shared_ptr<JavaPrompts> prompts, QString path, QString arguments, int minMemory, int maxMemory,
              int permGen, QObject *parent = nullptr);

    void startTest();

signals:
    void finished();

public slots:
    void checkFinished(const JavaChecker::Result &result);
    void checkFinishedWithArgs(const JavaChecker::Result &result);

private:
    JavaChecker::Ptr m_checker; // the run in progress
    std::shared_ptr<JavaPrompts> m_prompts;
    QString m_path;
    QString m_arguments;
    int m_minMemory;
    int m_maxMemory;
    int m_permGen;
};

} // namespace JavaCommon
