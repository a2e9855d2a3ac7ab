#include "ui/instanceview/ListViewDelegate.h"

#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "ui/instanceview/NoReturnTextEdit.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int cellWidth = 100;
constexpr int iconBandHeight = 48;
// Icons are square: an SVG painted into the whole band would be stretched to its width.
constexpr int iconSide = 48;
constexpr int focusPenWidth = 2;
// The label starts a little below the icon band; the editor covers exactly the label.
constexpr int labelTop = 53;
constexpr int badgeSize = 24;
constexpr int maxNameLength = 128;

// What painting and sizing share: the name wrapped at the top, centred.
void prepareOption(QStyleOptionViewItem &opt, const QModelIndex &index)
{
    opt.features |= QStyleOptionViewItem::WrapText;
    opt.text = index.data(Qt::DisplayRole).toString();
    opt.textElideMode = Qt::ElideRight;
    opt.displayAlignment = Qt::AlignTop | Qt::AlignHCenter;
}

QStyle *styleOf(const QStyleOptionViewItem &opt)
{
    return opt.widget ? opt.widget->style() : QApplication::style();
}

// Lays the text out in lines of the given width, stacked from y = 0; returns the total height.
qreal layOutLines(QTextLayout &layout, qreal lineWidth, qreal *widestLine = nullptr)
{
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        if (line.textLength() == 0)
            break;
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (widestLine)
            *widestLine = qMax(*widestLine, line.naturalTextWidth());
    }
    layout.endLayout();
    return height;
}

// The size the wrapped name needs inside a cell of the standard width.
QSize labelTextSize(const QStyleOptionViewItem &opt)
{
    const int margin = styleOf(opt)->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, opt.widget);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    qreal widest = 0;
    const qreal height = layOutLines(layout, cellWidth - 2 - 2 * margin, &widest);
    return {int(std::ceil(widest)) + 2 * margin + 2, int(std::ceil(height))};
}

void paintName(QPainter *painter, const QStyleOptionViewItem &opt, const QRect &textArea)
{
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    const qreal height = layOutLines(layout, textArea.width());

    // Nothing is elided: lines that do not fit are cut off by the cell's clip.
    const QRect block = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                            QSize(textArea.width(), int(height)), textArea);
    for (int i = 0; i < layout.lineCount(); ++i)
        layout.lineAt(i).draw(painter, block.topLeft());
}

// Running outranks crashed: a crash is old news once the instance runs again.
QStringList badgeNames(const BaseInstance &instance)
{
    if (instance.isRunning())
        return {QStringLiteral("status-running")};
    if (instance.isCrashed() || instance.isBroken())
        return {QStringLiteral("status-bad")};
    return {};
}

// Badges fill rows from the top-right corner leftwards; the painter is in cell coordinates.
void paintBadges(QPainter *painter, const QStringList &names, int width, QIcon::Mode mode, QIcon::State state)
{
    const int perRow = qMax(1, (width + 1) / (badgeSize + 1));
    for (int i = 0; i < names.size(); ++i) {
        const int x = i % perRow;
        const int y = i / perRow;
        const QRect rect(width - badgeSize - badgeSize * x + qMax(x - 1, 0), badgeSize * y + qMax(y - 1, 0),
                         badgeSize, badgeSize);
        QIcon::fromTheme(names[i]).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
}

// The keyboard's place in the grid: a frame round the whole cell in the highlight colour, which
// every theme keeps apart from its window colour.
void paintFocusFrame(QPainter *painter, const QStyleOptionViewItem &opt)
{
    painter->save();
    QPen pen(opt.palette.color(QPalette::Active, QPalette::Highlight), focusPenWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal inset = focusPenWidth / 2.0;
    painter->drawRect(QRectF(opt.rect).adjusted(inset, inset, -inset, -inset));
    painter->restore();
}

} // namespace

void ListViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    painter->setClipRect(opt.rect);
    prepareOption(opt, index);

    const int margin = styleOf(opt)->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    const bool selected = opt.state & QStyle::State_Selected;
    const QRect iconBand(opt.rect.left(), opt.rect.top(), opt.rect.width(), iconBandHeight);
    const QRect label = opt.rect.adjusted(0, labelTop, 0, 0);
    const QRect textArea = opt.rect.adjusted(margin, margin + labelTop, -margin, 0);

    if (selected) {
        painter->fillRect(label, opt.palette.brush(QPalette::Highlight));
    } else {
        QColor tint = opt.palette.color(QPalette::Window);
        tint.setAlpha(160);
        painter->fillRect(label, QBrush(tint));
    }

    const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled) ? QIcon::Disabled
                             : selected                           ? QIcon::Selected
                                                                  : QIcon::Normal;
    const QIcon::State state = (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
    const QRect iconRect = QStyle::alignedRect(opt.direction, Qt::AlignCenter,
                                               QSize(iconSide, iconSide).boundedTo(iconBand.size()), iconBand);
    opt.icon.paint(painter, iconRect, Qt::AlignCenter, mode, state);

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active)  ? QPalette::Active
                                                                             : QPalette::Inactive;
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    paintName(painter, opt, textArea);

    if (const auto *instance = index.data(InstanceList::InstanceObjectRole).value<BaseInstance *>()) {
        painter->translate(opt.rect.topLeft());
        paintBadges(painter, badgeNames(*instance), opt.rect.width(), mode, state);
    }
    painter->restore();
    if (opt.state & QStyle::State_HasFocus)
        paintFocusFrame(painter, opt);
}

QSize ListViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    prepareOption(opt, index);
    const int margin = styleOf(opt)->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget);
    return {cellWidth, labelTextSize(opt).height() + 2 * margin + labelTop + 2};
}

QWidget *ListViewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new NoReturnTextEdit(parent);
    editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // createEditor is const by the toolkit's signature; the connection changes no delegate data.
    auto *self = const_cast<ListViewDelegate *>(this);
    connect(editor, &NoReturnTextEdit::editingDone, self, [self, editor] { self->editingDone(editor); });
    return editor;
}

void ListViewDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QTextEdit *>(editor);
    if (!edit)
        return;
    // The view calls this again whenever the row's data changes during the edit (an instance
    // that starts or stops, a new icon): the name replaces what is there instead of being
    // added once more.
    edit->clear();
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    edit->append(index.data(Qt::EditRole).toString());
    edit->selectAll();
    edit->document()->clearUndoRedoStacks();
}

void ListViewDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const auto *edit = qobject_cast<const QTextEdit *>(editor);
    if (!edit)
        return;
    QString text = edit->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.size() > maxNameLength) {
        // Never keep half of a character that takes two UTF-16 units, and let the cut leave
        // no space at the end.
        text.truncate(text.at(maxNameLength - 1).isHighSurrogate() ? maxNameLength - 1 : maxNameLength);
        text = text.trimmed();
    }
    if (text.isEmpty())
        return;

    const QString before = index.data(Qt::DisplayRole).toString();
    model->setData(index, text, Qt::EditRole);
    emit textChanged(before, text);
}

void ListViewDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect.adjusted(0, labelTop, 0, 0));
}

bool ListViewDelegate::eventFilter(QObject *object, QEvent *event)
{
    // A rename reloads the instance list, and the view then drops (hides) its editor while the
    // editor still reports to this delegate; losing the focus as it is deleted later must not
    // store or close it a second time.
    if (event->type() == QEvent::FocusOut) {
        if (const auto *editor = qobject_cast<const QWidget *>(object); editor && !editor->isVisible())
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ListViewDelegate::editingDone(NoReturnTextEdit *editor)
{
    const QPointer<NoReturnTextEdit> edited(editor);
    emit commitData(editor);
    // Storing the name may rename the instance and reload the list, and the view then closes
    // (hides) its editors itself: closing it again is closing an editor it no longer knows.
    if (edited && edited->isVisible())
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
