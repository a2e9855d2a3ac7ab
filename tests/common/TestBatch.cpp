#include "tests/common/TestBatch.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TestBatch {

namespace {

// Filled by static initialisers, so it must exist before the first of them runs.
std::map<std::string, Main> &tests()
{
    static std::map<std::string, Main> registered;
    return registered;
}

} // namespace

bool add(const char *testClass, Main main)
{
    tests()[testClass] = main;
    return true;
}

int run(int argc, char *argv[])
{
    const auto found = argc > 1 ? tests().find(argv[1]) : tests().end();
    if (found == tests().end()) {
        std::fprintf(stderr, "usage: %s <test class> [--as <program name>] [test arguments]\ntest classes:", argv[0]);
        for (const auto &[name, main] : tests())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // QtTest reads the rest as its own arguments: the program's path, then what follows the
    // test's class and name.
    std::vector<char *> arguments{argv[0]};
    int next = 2;
    if (next + 1 < argc && std::strcmp(argv[next], "--as") == 0) {
        QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[next + 1]));
        next += 2;
    }
    for (; next < argc; ++next)
        arguments.push_back(argv[next]);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    return found->second(count, arguments.data());
}

} // namespace TestBatch

int main(int argc, char *argv[])
{
    return TestBatch::run(argc, argv);
}
