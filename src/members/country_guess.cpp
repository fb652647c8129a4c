#include "members/country_guess.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/lookup_table.h"
#include "platform/program_state.h"

void GuessCountry(const QString& address, CountryGuess& guess)
{
    if (!guess.GuessTheCountry && !guess.GuessTheLanguage)
        return;
    try {
        const QString countryBefore = guess.Country;
        const QString tld = UpperAZ(ExtractTopLevelDomain(address));
        if (guess.GuessTheCountry && !tld.isEmpty())
            guess.Country = GetCountryOfTLD(tld);
        if (guess.GuessTheLanguage && !guess.Country.isEmpty())
            guess.Language = GetLanguageOfCountry(guess.Country);
        // Free-mail addresses say nothing of where their owners live; the language guessed from the domain stays.
        if (InCommaList(ExtractDomain(address), Instance<TDatabaseSettings>().DontGuessCountryForDomains, true))
            guess.Country = countryBefore;
    } catch (const std::exception& error) {
        AddToDebugLog(u"GuessCountry", u"ERROR: %s", ErrorText(error));
    }
}
