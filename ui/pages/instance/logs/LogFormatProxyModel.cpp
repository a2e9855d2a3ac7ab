/*
 * Answers the view's font and colour requests itself and passes other roles on to the source
 * model. The colours come from one function shared by all proxies, picked by the level the source
 * model reports for the line.
 */
#include "ui/pages/instance/logs/LogFormatProxyModel.h"

#include "core/AppServices.h"
#include "core/logs/LogModel.h"

namespace {

LogFormatProxyModel::ColorSource &logFormatColorSource()
{
    // Built at first use, so it can be set or read at any time; it starts empty.
    static LogFormatProxyModel::ColorSource source;
    return source;
}

} // namespace

LogFormatProxyModel::LogFormatProxyModel(QObject *parent) : QIdentityProxyModel(parent) {}

QFont LogFormatProxyModel::consoleFont()
{
    bool ok = false;
    int size = AppServices::setting(QStringLiteral("ConsoleFontSize")).toInt(&ok);
    if (!ok)
        size = 11;
    return QFont(AppServices::stringSetting(QStringLiteral("ConsoleFont")), size);
}

void LogFormatProxyModel::setColorSource(ColorSource source)
{
    logFormatColorSource() = std::move(source);
}

QVariant LogFormatProxyModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::FontRole)
        return m_font;
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
        return QIdentityProxyModel::data(index, role);

    // Read at every request, so a theme change shows at the next refill.
    const ColorSource &source = logFormatColorSource();
    // Without a source, or when the theme has no valid colour for the level, the request falls
    // through to the source model's own answer.
    if (source) {
        const ThemeLogColors colors = source();
        const auto level = MessageLevel::Value(QIdentityProxyModel::data(index, LogModel::LevelRole).toInt());
        const QColor color = (role == Qt::BackgroundRole ? colors.background : colors.foreground).value(level);
        if (color.isValid())
            return color;
    }
    return QIdentityProxyModel::data(index, role);
}
