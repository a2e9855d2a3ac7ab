#include "tests/road/RoadDrawnChecks.h"

#include "tests/common/ImageChecks.h"
#include "tests/road/RoadWidgets.h"
#include "ui/shell/VeltraneFadeCover.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// What a widget's text needs and the room it has, both in the widget's own measure.
struct RoadFit {
    QString text;
    QSize needed;
    QSize room;
};

RoadFit roadFit(QWidget *widget)
{
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // A push button's size hint also holds the style's smallest width, which a button
        // showing one glyph rightly ignores: its text and icon must fit inside its frame.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        if (!button->icon().isNull())
            needed = QSize(needed.width() + button->iconSize().width() + 4,
                           std::max(needed.height(), button->iconSize().height()));
        return {RoadWidgets::plainText(button->text()), needed, contents.size()};
    }
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        // A button showing only its icon keeps its text for the tool tip.
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        return {RoadWidgets::plainText(button->text()), button->sizeHint(), button->size()};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return {RoadWidgets::plainText(button->text()), button->sizeHint(), button->size()};
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A wrapping label needs the height its lines take at the width it has.
        if (label->wordWrap())
            return {label->text(), QSize(0, label->heightForWidth(label->width())), label->size()};
        return {label->text(), label->minimumSizeHint(), label->size()};
    }
    return {};
}

} // namespace

RoadDrawnChecks::RoadDrawnChecks(const QString &shotsPath) : m_shots(shotsPath) {}

Expected<bool> RoadDrawnChecks::coloured(QWidget *widget, const QString &parts)
{
    const auto *edit = qobject_cast<QPlainTextEdit *>(widget);
    if (!edit)
        return false;
    QSet<QRgb> colours;
    const QStringList wanted = parts.split(QLatin1Char('|'));
    for (const QString &part : wanted) {
        const QString words = part.trimmed();
        QTextBlock block = edit->document()->firstBlock();
        while (block.isValid() && !block.text().contains(words))
            block = block.next();
        if (!block.isValid())
            return false;
        const QTextBlock::iterator fragment = block.begin();
        const QTextCharFormat format = fragment.atEnd() ? block.charFormat() : fragment.fragment().charFormat();
        colours.insert(format.foreground().color().rgba());
    }
    if (colours.size() != wanted.size())
        return Unexpected(QStringLiteral("%1 colours for %2 kinds of line").arg(colours.size()).arg(wanted.size()));
    return true;
}

Expected<bool> RoadDrawnChecks::fits(QWidget *widget)
{
    if (!widget)
        return false;
    QStringList cut;
    for (QWidget *child : widget->window()->findChildren<QWidget *>()) {
        if (!child->isVisible())
            continue;
        // A tool bar too short for its buttons moves the last ones into its extension menu.
        if (const auto *bar = qobject_cast<QToolBar *>(child)) {
            const auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            if (more && more->isVisible())
                cut << QStringLiteral("QToolBar %1 hides buttons in its extension menu").arg(bar->objectName());
            continue;
        }
        const RoadFit fit = roadFit(child);
        if (fit.text.trimmed().isEmpty() || !fit.needed.isValid())
            continue;
        // A page that narrows with the window but not below its content clips it at the side.
        const QRegion shown = child->visibleRegion();
        if (!shown.isEmpty() && shown.boundingRect().width() < child->width())
            cut << QStringLiteral("%1 %2 \"%3\" shows %4 of its %5 pixels' width")
                       .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName(), fit.text)
                       .arg(shown.boundingRect().width())
                       .arg(child->width());
        else if (fit.room.width() < fit.needed.width() || fit.room.height() < fit.needed.height())
            cut << QStringLiteral("%1 %2 \"%3\" %4x%5 < %6x%7")
                       .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName(), fit.text)
                       .arg(fit.room.width())
                       .arg(fit.room.height())
                       .arg(fit.needed.width())
                       .arg(fit.needed.height());
    }
    if (!cut.isEmpty())
        return Unexpected(QStringLiteral("text cut off: ") + cut.join(QStringLiteral("; ")));
    return true;
}

Expected<bool> RoadDrawnChecks::legible(QWidget *widget)
{
    if (!widget)
        return false;
    QWidget *window = widget->window();
    // A page fading in is looked at once it has: its texts are meant to be faint until then.
    if (!window->findChildren<VeltraneFadeCover *>().isEmpty())
        return false;
    const QImage image = window->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    QStringList faint;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (!child->isVisible() || !child->isEnabled() || child->visibleRegion().isEmpty())
            continue;
        QString text;
        if (const auto *label = qobject_cast<QLabel *>(child))
            text = label->text();
        else if (const auto *button = qobject_cast<QAbstractButton *>(child))
            text = button->text();
        if (text.trimmed().isEmpty())
            continue;
        const QRect placed(child->mapTo(window, QPoint(0, 0)), child->size());
        const QRect area(QPoint(int(placed.left() * scale), int(placed.top() * scale)),
                         QSize(int(placed.width() * scale), int(placed.height() * scale)));
        // Large text's threshold: the check looks at whole widgets, whose strokes' edges blend.
        if (const double ratio = ImageChecks::inkContrast(image, area); ratio < 3.0)
            faint << QStringLiteral("%1 %2 \"%3\" at %4:1")
                         .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName(), text)
                         .arg(ratio, 0, 'f', 2);
    }
    if (!faint.isEmpty())
        return Unexpected(QStringLiteral("text hard to read: ") + faint.join(QStringLiteral("; ")));
    return true;
}

Expected<bool> RoadDrawnChecks::onScreen(QWidget *widget)
{
    if (!widget)
        return false;
    const QScreen *screen = widget->screen();
    if (!screen)
        return Unexpected(QStringLiteral("the widget is on no screen"));
    const QRect available = screen->availableGeometry();
    const QRect placed(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QSize least = widget->window()->minimumSize();
    if (!available.contains(placed))
        return Unexpected(QStringLiteral("%1,%2 %3x%4 reaches past the screen's %5x%6")
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(placed.width())
                              .arg(placed.height())
                              .arg(available.width())
                              .arg(available.height()));
    if (least.width() > available.width() || least.height() > available.height())
        return Unexpected(QStringLiteral("its window needs at least %1x%2 on a screen of %3x%4")
                              .arg(least.width())
                              .arg(least.height())
                              .arg(available.width())
                              .arg(available.height()));
    return true;
}

Expected<bool> RoadDrawnChecks::shoot(QWidget *widget, const QString &file) const
{
    if (!widget)
        return false;
    const QString path = QDir(m_shots).filePath(file + QStringLiteral(".png"));
    if (!QDir().mkpath(m_shots) || !widget->window()->grab().save(path))
        return Unexpected(QStringLiteral("cannot save %1").arg(path));
    return true;
}

bool RoadDrawnChecks::painted(QWidget *widget)
{
    if (!widget)
        return false;
    const QImage image = widget->grab().toImage();
    const QRect middle(image.width() / 3, image.height() / 3, image.width() / 3, image.height() / 3);
    if (middle.isEmpty())
        return false;
    const QRgb first = image.pixel(middle.topLeft());
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
