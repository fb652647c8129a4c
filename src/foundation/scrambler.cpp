#include "foundation/scrambler.h"

#include "foundation/registry.h"
#include "foundation/scrambler_settings.h"
#include "platform/program_state.h"

namespace {

quint16 ReadSetting(const RegistryKey& key, const char* name, quint16 fallback)
{
    bool ok = false;
    const uint value = key.ReadString(QString::fromLatin1(name)).trimmed().toUInt(&ok);
    return ok && value <= 0xFFFF ? quint16(value) : fallback;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

/// Each byte is mixed with the key, and the key moves on with the stored byte, so both directions advance alike.
class TSecurity {
public:
    TSecurity(quint16 multiplier, quint16 addend) : m_multiplier(multiplier), m_addend(addend) {}

    QString Encode(const QByteArray& text, quint16 key) const
    {
        QString result;
        result.reserve(text.size() * 2);
        for (const char plain : text) {
            const quint8 stored = quint8(plain) ^ quint8(key >> 8);
            result += QStringLiteral("%1").arg(stored, 2, 16, QChar(u'0')).toUpper();
            key = Advance(key, stored);
        }
        return result;
    }

    QByteArray Decode(QStringView hexText, quint16 key) const
    {
        QByteArray result;
        result.reserve(hexText.size() / 2);
        for (qsizetype i = 0; i + 1 < hexText.size(); i += 2) {
            const int high = HexDigit(hexText[i]);
            const int low = HexDigit(hexText[i + 1]);
            // A damaged text still gives a result: a pair that is no number counts as 0.
            const quint8 stored = high < 0 || low < 0 ? 0 : quint8(high * 16 + low);
            result += char(stored ^ quint8(key >> 8));
            key = Advance(key, stored);
        }
        return result;
    }

private:
    quint16 Advance(quint16 key, quint8 stored) const
    {
        return quint16((uint(key) + stored) * uint(m_multiplier) + m_addend);
    }

    quint16 m_multiplier;
    quint16 m_addend;
};

}  // namespace

ScramblerSettings::ScramblerSettings()
{
    const RegistryKey key(VendorKeyPath("Quorvane"));
    StartKey = ReadSetting(key, kStartKeyName, kDefaultStartKey);
    Multiplier = ReadSetting(key, kMultiplierName, kDefaultMultiplier);
    Addend = ReadSetting(key, kAddendName, kDefaultAddend);
}

QString ScrambleText(const QString& text)
{
    const ScramblerSettings& settings = Instance<ScramblerSettings>();
    return TSecurity(settings.Multiplier, settings.Addend).Encode(text.toUtf8(), settings.StartKey);
}

QString UnscrambleText(const QString& hexText)
{
    if (hexText.size() % 2 != 0)
        return {};
    const ScramblerSettings& settings = Instance<ScramblerSettings>();
    return QString::fromUtf8(TSecurity(settings.Multiplier, settings.Addend).Decode(hexText, settings.StartKey));
}

QString MaskText(const QString& text, bool half)
{
    return QString(half ? (text.size() + 1) / 2 : text.size(), u'*');
}
