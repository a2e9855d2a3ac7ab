#pragma once

#include <QFont>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSize>
#include <QStyle>
#include <QStyledItemDelegate>

#include <utility>

// The delegate of a column whose cells show text alone (no icon, check box or font of their
// own), sized to its contents: the view asks the size of up to a thousand cells each time it
// lays out the column, and laying out the same text again gives the same size, so each text's
// size is kept until the font, the locale or the style changes.
class TextSizeCacheDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // A column shows a few thousand texts at most; this only bounds a model that keeps changing.
    static constexpr qsizetype maxCachedTexts = 8192;

    // Sizes are found by the cell's value, not by its text: a date's text comes from formatting
    // it through the locale, which costs more than laying the text out, and the view asks a
    // thousand cells at a time.
    mutable QHash<QString, QSize> m_textSizes;
    mutable QHash<std::pair<qint64, int>, QSize> m_dateSizes;
    mutable QFont m_font;
    mutable QLocale m_locale;
    mutable QPointer<QStyle> m_style;
};
