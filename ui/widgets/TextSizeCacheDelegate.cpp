#include "ui/widgets/TextSizeCacheDelegate.h"

#include <QApplication>
#include <QWidget>

QSize TextSizeCacheDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    if (style != m_style || option.font != m_font || option.locale != m_locale || m_sizes.size() >= maxCachedTexts) {
        m_sizes.clear();
        m_style = style;
        m_font = option.font;
        m_locale = option.locale;
    }
    const QString text = displayText(index.data(Qt::DisplayRole), option.locale);
    const auto cached = m_sizes.constFind(text);
    if (cached != m_sizes.cend())
        return *cached;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(text, size);
    return size;
}
