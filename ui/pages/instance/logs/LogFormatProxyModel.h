#pragma once

#include "ui/themes/ThemeLogColors.h"

#include <QFont>
#include <QIdentityProxyModel>

#include <functional>

// Stands between a log model and its view: every line in the console font, coloured for its
// level by the theme in force.
class LogFormatProxyModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using ColorSource = std::function<ThemeLogColors()>;

    explicit LogFormatProxyModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The global "ConsoleFont" at "ConsoleFontSize" points, 11 points when the size is no number.
    static QFont consoleFont();

    void setFont(const QFont &font) { m_font = font; }
    QFont font() const { return m_font; }

    // Where every proxy reads the applied theme's colours; the application installs it once
    // its theme registry exists. Empty: lines keep the view's colours.
    static void setColorSource(ColorSource source);

private:
    QFont m_font;
};
