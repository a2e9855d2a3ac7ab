#include "ui/widgets/views/TextSizeCacheDelegate.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

namespace {

constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

template <typename Key, typename Measure>
QSize cachedSize(QHash<Key, QSize> &sizes, const Key &key, Measure measure)
{
    const auto cached = sizes.constFind(key);
    if (cached != sizes.cend())
        return *cached;
    const QSize size = measure();
    sizes.insert(key, size);
    return size;
}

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
    const auto measure = [this, &option, &index] { return QStyledItemDelegate::sizeHint(option, index); };
    const QVariant value = index.data(Qt::DisplayRole);
    const QDateTime date = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
    // A date in local time or UTC is shown as its clock's reading, which it holds as it is; dates
    // of other zones, and invalid ones, go by their text.
    if (date.isValid() && (date.timeSpec() == Qt::LocalTime || date.timeSpec() == Qt::UTC)) {
        // Not by the instant: finding it takes a time zone lookup for each cell.
        const std::pair<qint64, int> key{date.date().toJulianDay() * msecsPerDay + date.time().msecsSinceStartOfDay(),
                                         int(date.timeSpec())};
        return cachedSize(m_dateSizes, key, measure);
    }
    // A string is its own text; other values are formatted, which is cheap for them.
    const QString text = value.metaType().id() == QMetaType::QString ? value.toString()
                                                                      : displayText(value, option.locale);
    return cachedSize(m_textSizes, text, measure);
}
