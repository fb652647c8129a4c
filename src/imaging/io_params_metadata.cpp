#include "imaging/io_params.h"
#include "imaging/text_conversions.h"

#include <QRegularExpression>

// The parameters' parsed XMP packet, the date their metadata gives and their default colour profile.
//
// The metadata date answers when the picture was made, which the multi-image view shows as the image's creation
// date. The fields are asked in this order, and the first that holds a readable date wins:
//   1. EXIF DateTimeOriginal, then DateTimeDigitized: the camera's own record of the moment of the shot;
//   2. the XMP packet's creation dates: exif:DateTimeOriginal, photoshop:DateCreated, xmp:CreateDate;
//   3. EXIF DateTime, then the XMP packet's xmp:ModifyDate: when the file was last changed, which editors rewrite
//      on every save and so come last, as the best left when no creation date is there.
// The parameters hold no IPTC list, so IPTC dates are not asked. EXIF dates carry no zone, so an XMP date is taken
// as the wall-clock reading it writes and its zone is dropped: both kinds then compare as the camera's clock read.

namespace {

constexpr quint16 kDateTimeOriginal = 0x9003;
constexpr quint16 kDateTimeDigitized = 0x9004;
constexpr quint16 kDateTime = 0x0132;

DateTime ExifTagDate(const TPVExifGroup& exif, quint16 tag)
{
    const auto found = exif.Tags.constFind(tag);
    if (found == exif.Tags.constEnd())
        return {};
    QByteArray text = found->Data;
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);
    return ExifDateToDateTime(QString::fromLatin1(text).trimmed());
}

// The text of an XMP property: an attribute's value, an element's text, or the first item of a list of them.
QString PropertyText(const TPVDictionaryObject* value)
{
    if (const auto* text = dynamic_cast<const TPVDictionaryValueWideString*>(value))
        return text->Value;
    if (const auto* list = dynamic_cast<const TPVDictionaryList*>(value))
        return list->Count() > 0 ? PropertyText(list->Item(0)) : QString();
    if (const auto* element = dynamic_cast<const TPVDictionary*>(value)) {
        if (const auto* content = dynamic_cast<const TPVDictionary*>(element->Get("#content", true, false)))
            return PropertyText(content->Get("#text", true, false));
        return PropertyText(element->Get("#text", true, false));
    }
    return {};
}

// The first value under key in walk order, searched through nested dictionaries and lists alike, since the packet's
// descriptions become a list when there are several. The parser bounds the nesting, so the recursion is bounded too.
const TPVDictionaryObject* FindProperty(const TPVDictionaryObject* value, const QString& key)
{
    if (const auto* dictionary = dynamic_cast<const TPVDictionary*>(value)) {
        if (TPVDictionaryObject* found = dictionary->Get(key, true, false))
            return found;
        TPVStrStrEnumerator walk;
        while (dictionary->MoveNext(walk))
            if (const TPVDictionaryObject* found = FindProperty(walk.Current->Value.get(), key))
                return found;
    } else if (const auto* list = dynamic_cast<const TPVDictionaryList*>(value)) {
        for (const auto& item : list->Items)
            if (const TPVDictionaryObject* found = FindProperty(item.get(), key))
                return found;
    }
    return nullptr;
}

// An XMP date: "YYYY", "YYYY-MM", "YYYY-MM-DD", then optionally "THH:MM", seconds, a fraction and a zone. Some
// writers put the EXIF form there, which is read as well.
DateTime XmpTextDate(QString text)
{
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})(?:-(\\d{2})(?:-(\\d{2})(?:[T ](\\d{2}):(\\d{2})"
                       "(?::(\\d{2})(?:[.,]\\d+)?)?)?)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    text = text.trimmed();
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return ExifDateToDateTime(text);
    const auto field = [&match](int index, int fallback) {
        return match.capturedLength(index) > 0 ? match.captured(index).toInt() : fallback;
    };
    const int year = field(1, 0), month = field(2, 1), day = field(3, 1);
    const int hour = field(4, 0), minute = field(5, 0), second = field(6, 0);
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return {};
    return DateTime(year, month, day, hour, minute, second);
}

DateTime XmpDate(const TPVDictionary& dict, const QString& key)
{
    const TPVDictionaryObject* packet = dict.Get(QStringLiteral("XMP"), true, false);
    const TPVDictionaryObject* property = packet ? FindProperty(packet, key) : nullptr;
    return property ? XmpTextDate(PropertyText(property)) : DateTime();
}

}  // namespace

void TPVIOParams::SetXMP(const QByteArray& text)
{
    const QByteArray packet = text;  // text may be XMP itself
    XMP = packet;
    const QString key = QStringLiteral("XMP");
    Dict.Remove(key, true);
    if (packet.isEmpty())
        return;
    auto parsed = std::make_unique<TPVDictionary>(kDictionaryBuckets);
    parsed->Parse(QString::fromUtf8(packet));
    if (!parsed->IsEmpty())
        Dict.InsertDictionary(key, std::move(parsed));
}

DateTime TPVIOParams::GetMetadataDate() const
{
    for (const quint16 tag : {kDateTimeOriginal, kDateTimeDigitized})
        if (const DateTime date = ExifTagDate(Exif, tag); !date.IsZero())
            return date;
    for (const char* key : {"exif:DateTimeOriginal", "photoshop:DateCreated", "xmp:CreateDate"})
        if (const DateTime date = XmpDate(Dict, QString::fromLatin1(key)); !date.IsZero())
            return date;
    if (const DateTime date = ExifTagDate(Exif, kDateTime); !date.IsZero())
        return date;
    return XmpDate(Dict, QStringLiteral("xmp:ModifyDate"));
}

TPVICC& TPVIOParams::GetDefaultICC()
{
    if (!DefaultICC) {
        DefaultICC = std::make_unique<TPVICC>();
        DefaultICC->LoadSRGB();
    }
    return *DefaultICC;
}

void TPVIOParams::AssignMetadata(const TPVIOParams& source)
{
    if (&source == this)
        return;
    Dict.Assign(source.Dict);
    if (!source.DefaultICC) {
        DefaultICC.reset();
        return;
    }
    DefaultICC = std::make_unique<TPVICC>();
    // The built-in sRGB profile is open without bytes of its own, which a copy of the bytes would lose.
    if (source.DefaultICC->IsValid() && source.DefaultICC->IsEmpty())
        DefaultICC->LoadSRGB();
    else
        DefaultICC->Assign(*source.DefaultICC);
}
