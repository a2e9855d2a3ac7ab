#include "ui/shell/ShellBuilders.h"

#include "core/BuildInfo.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace ShellBuilders {

QLabel *makeTitleLabel(const QString &text, int designPixels, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // In points, as the body text is: a larger font setting of the screen keeps the titles above it.
    font.setPointSizeF(designPixels * 0.75);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *makeMutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("muted", true);
    return label;
}

QPushButton *makeButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

QPixmap logoPixmap(int size)
{
    const QString path = QStringLiteral(":/") + BuildInfo::current().iconFileName;
    // Asking the image reader for a missing file only fills the log.
    if (!QFile::exists(path))
        return {};
    return QIcon(path).pixmap(size, size);
}

void startFrameTimer(QWidget *widget)
{
    auto *timer = new QTimer(widget);
    timer->setInterval(33);
    QObject::connect(timer, &QTimer::timeout, widget, [widget] {
        if (widget->isVisible())
            widget->update();
    });
    timer->start();
}

} // namespace ShellBuilders
