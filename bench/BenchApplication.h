#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Gives the data folder 500 instances when it has none and readies an application that runs
// without a person (offscreen unless a platform is asked for, every offer declined). Non-zero
// when the instances could not be made. In StartupBench.cpp.
int prepareBenchDataFolder(const QString &dataPath);

// The command line of the program on a data folder, "-d DIR", for the benches that start the
// whole application.
class BenchApplicationArguments {
public:
    explicit BenchApplicationArguments(const QString &dataPath) : m_dataPath(QFile::encodeName(dataPath)) {}
    BenchApplicationArguments(const BenchApplicationArguments &) = delete;
    BenchApplicationArguments &operator=(const BenchApplicationArguments &) = delete;

    int &argc() { return m_argc; }
    char **argv() { return m_argv; }

private:
    QByteArray m_dataPath;
    char m_program[15] = "veltrane_bench";
    char m_dirOption[3] = "-d";
    char *m_argv[4] = {m_program, m_dirOption, m_dataPath.data(), nullptr};
    int m_argc = 3;
};
