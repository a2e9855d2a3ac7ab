#include "platform/FolderAttributes.h"

namespace FolderAttributes {

void copy(const QString &, const QString &)
{
    // Linux folders have no attribute flags: hidden is a leading dot in the name, which the
    // copy keeps anyway.
}

} // namespace FolderAttributes
