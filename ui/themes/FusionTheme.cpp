/*
 * Sets the listed roles in order, a later duplicate winning, then fades with the subclass's own
 * values.
 */
#include "ui/themes/FusionTheme.h"

QPalette FusionTheme::fadedPalette(std::initializer_list<RoleColor> roles) const
{
    QPalette palette;
    for (const auto &[role, color] : roles)
        palette.setColor(role, color);
    return fadeDisabled(palette, fadeAmount(), fadeColor());
}
