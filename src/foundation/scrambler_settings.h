#pragma once

#include <QtGlobal>

/// The three values of the settings scrambler. They come from the per-user registry, under the program's key, the
/// first time a secret is scrambled or unscrambled, and stay the same for the whole run, so that one set serves both
/// directions everywhere. A missing or unusable value takes its default.
struct ScramblerSettings {
    static constexpr quint16 kDefaultStartKey = 15217;
    static constexpr quint16 kDefaultMultiplier = 40503;
    static constexpr quint16 kDefaultAddend = 11329;

    /// The names of the registry values.
    static constexpr const char* kStartKeyName = "ScramblerStartKey";
    static constexpr const char* kMultiplierName = "ScramblerMultiplier";
    static constexpr const char* kAddendName = "ScramblerAddend";

    quint16 StartKey = kDefaultStartKey;
    quint16 Multiplier = kDefaultMultiplier;
    quint16 Addend = kDefaultAddend;

    /// Reads the registry.
    ScramblerSettings();
};
