#include "ui/widgets/TextSizeCacheDelegate.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

namespace {

constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

} // namespace

QSize TextSizeCacheDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    if (style != m_style || option.font != m_font || option.locale != m_locale
        || m_textSizes.size() + m_dateSizes.size() >= maxCachedTexts) {
        m_textSizes.clear();
        m_dateSizes.clear();
        m_style = style;
        m_font = option.font;
        m_locale = option.locale;
    }
    const QVariant value = index.data(Qt::DisplayRole);
    const QDateTime date = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
    // A date in local time or UTC is shown as its clock's reading, which it holds as it is; dates
    // of other zones, and invalid ones, go by their text.
    if (date.isValid() && (date.timeSpec() == Qt::LocalTime || date.timeSpec() == Qt::UTC)) {
        // Not by the instant: finding it takes a time zone lookup for each cell.
        const std::pair<qint64, int> key{date.date().toJulianDay() * msecsPerDay + date.time().msecsSinceStartOfDay(),
                                         int(date.timeSpec())};
        const auto cached = m_dateSizes.constFind(key);
        if (cached != m_dateSizes.cend())
            return *cached;
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        m_dateSizes.insert(key, size);
        return size;
    }
    // A string is its own text; other values are formatted, which is cheap for them.
    const QString text = value.metaType().id() == QMetaType::QString ? value.toString()
                                                                      : displayText(value, option.locale);
    const auto cached = m_textSizes.constFind(text);
    if (cached != m_textSizes.cend())
        return *cached;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_textSizes.insert(text, size);
    return size;
}
