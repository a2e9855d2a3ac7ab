/*
 * Gives a new entry translated placeholder texts and an empty link.
 */
#include "net/NewsEntry.h"

NewsEntry::NewsEntry() : title(tr("Untitled")), content(tr("No content.")) {}
