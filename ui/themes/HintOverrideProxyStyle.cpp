#include "ui/themes/HintOverrideProxyStyle.h"

HintOverrideProxyStyle::HintOverrideProxyStyle(QStyle *style) : QProxyStyle(style)
{
    setObjectName(baseStyle()->objectName());
}

int HintOverrideProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                      QStyleHintReturn *returnData) const
{
    switch (hint) {
    // A plain drop-down list, not a popup laid over the current item.
    case QStyle::SH_ComboBox_Popup:
        return 0;
    // A single click selects; activating (launching an instance) takes a double click everywhere.
    case QStyle::SH_ItemView_ActivateItemOnSingleClick:
        return 0;
    case QStyle::SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton | Qt::MiddleButton;
    case QStyle::SH_Slider_PageSetButtons:
        return Qt::RightButton;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
