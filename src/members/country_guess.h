#pragma once

#include <QString>

/// What GuessCountry is asked, and what it gives back: the member's country and language go in and come out.
struct CountryGuess {
    bool GuessTheCountry = false;
    QString Country;
    bool GuessTheLanguage = false;
    QString Language;
};

/// Guesses a member's country from the top-level domain of the address, and the language from the country. A
/// domain without a country gives an empty country. The addresses of the domains that the database settings list
/// in DontGuessCountryForDomains keep the country that they came with; the language guessed stays.
void GuessCountry(const QString& address, CountryGuess& guess);
