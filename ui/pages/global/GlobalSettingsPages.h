#pragma once

class GenericPageProvider;

// The one list of the global settings pages, in the order the user sees them: the settings
// dialog shows them all; the dashboard, which shows the accounts on its Profiles page, all but
// the accounts.
namespace GlobalSettingsPages {

enum class Accounts { Included, LeftOut };

void addTo(GenericPageProvider &provider, Accounts accounts);

} // namespace GlobalSettingsPages
