// The program as the start-up tests run it: main() of the launcher, with the test's answers to
// every box and, when asked for, launch controllers that end at once. Set through environment
// variables so that one build serves every case:
//   HARNESS_ANSWERS      comma-separated standard button names, one per box in turn
//                        (Ok, Yes, No, Ignore, Abort; missing answers close the box)
//   HARNESS_PROMPTS      file that gets one line per box: "<title>|<text>" (line breaks as \n)
//   HARNESS_LAUNCHES     "succeed" or "fail": installs controllers that end so; "instance":
//                        only the test instance type, launched by the application's controller
//   HARNESS_CLOSE_WINDOWS_MS  closes every window that many milliseconds after start-up
//   HARNESS_BOXES_WAIT_FOR_MESSAGE  a blocking box runs its event loop, as a shown box does,
//                        until a second process's message has arrived (at most 20 s)
#include "app/peer/LocalPeer.h"
#include "app/startup/ProgramEntry.h"
#include "app/startup/Prompter.h"
#include "core/QObjectPtr.h"
#include "minecraft/launch/LaunchControllerInterface.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QWidget>

namespace {

class EndingController : public LaunchControllerInterface {
public:
    EndingController(const LaunchRequest &request, bool succeed) : LaunchControllerInterface(request), m_succeed(succeed) {}
    void setParentWidget(QWidget *) override {}

protected:
    void executeTask() override
    {
        qInfo().noquote() << "Harness: launching" << request().instance->id();
        m_succeed ? emitSucceeded() : emitFailed(QStringLiteral("the test said so"));
    }

private:
    bool m_succeed;
};

void waitForMessage()
{
    auto *peer = qApp->findChild<LocalPeer *>();
    if (!peer)
        return;
    QEventLoop loop;
    QObject::connect(peer, &LocalPeer::messageReceived, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
}

void installPrompts()
{
    static QStringList answers = qEnvironmentVariable("HARNESS_ANSWERS").split(',', Qt::SkipEmptyParts);
    Prompter::setHook([](const PromptRequest &request) {
        QFile record(qEnvironmentVariable("HARNESS_PROMPTS"));
        if (record.open(QIODevice::Append)) {
            QString line = request.title + '|' + request.text;
            line.replace('\n', QStringLiteral("\\n"));
            record.write(line.toUtf8() + '\n');
            record.close();
        }
        if (request.blocking && qEnvironmentVariableIsSet("HARNESS_BOXES_WAIT_FOR_MESSAGE"))
            waitForMessage();
        if (!request.blocking || answers.isEmpty())
            return int(QMessageBox::NoButton);
        static const QHash<QString, int> buttons = {{"Ok", QMessageBox::Ok},
                                                    {"Yes", QMessageBox::Yes},
                                                    {"No", QMessageBox::No},
                                                    {"Ignore", QMessageBox::Ignore},
                                                    {"Abort", QMessageBox::Abort}};
        return buttons.value(answers.takeFirst(), QMessageBox::NoButton);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    installPrompts();
    const QString launches = qEnvironmentVariable("HARNESS_LAUNCHES");
    if (!launches.isEmpty()) {
        TestGameType::install();
        const bool succeed = launches == QLatin1String("succeed");
        if (launches != QLatin1String("instance")) {
            LaunchControllerInterface::setFactory([succeed](const LaunchRequest &request) {
                return LaunchControllerInterface::Ptr(new EndingController(request, succeed));
            });
        }
    }
    // Armed as the application object is made; fires once its event loop runs.
    qAddPreRoutine([] {
        bool isNumber = false;
        const int closeAfter = qEnvironmentVariableIntValue("HARNESS_CLOSE_WINDOWS_MS", &isNumber);
        if (!isNumber)
            return;
        QTimer::singleShot(closeAfter, [] {
            for (QWidget *window : QApplication::topLevelWidgets())
                window->close();
        });
    });
    return ProgramEntry::run(argc, argv);
}
