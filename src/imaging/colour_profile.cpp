/*
 * Converts pixel rows and whole bitmaps from one colour profile to another by widening them to
 * 16-bit words, running an lcms2 transform and narrowing the result to 8-bit BGR or inverted CMYK.
 * The loading methods put profile bytes into raw_ and let OpenProfile make a handle and read the
 * colour space from them; LoadSRGB borrows a shared handle instead. PrepareTransform joins that
 * handle to the destination's and caches the transform with its format pair, TranslateRow uses it
 * for each row, and ConvertBitmap drives the rows of a picture. Teardown runs the other way:
 * transform first, then profile, then bytes.
 */
#include "imaging/colour_profile.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/inflate_buffer.h"
#include "imaging/library_context.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <lcms2.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

constexpr cmsUInt32Number kYCbCr16 = COLORSPACE_SH(PT_YCbCr) | CHANNELS_SH(3) | BYTES_SH(2);

// Indexed by TPVColorFormat, so the order must follow the enum. This is the step from pixel to
// pixel, not the number of bytes read: a pvcfCMYK6 pixel is 6 bytes long, but FillWords reads only
// its first four.
constexpr std::array<int, kColorFormatCount> kBytesPerPixel{3, 3, 4, 6, 3, 1, 6, 6, 3};

// The library reads profiles lazily and shares them between transforms; making transforms one at a time keeps the
// shared sRGB profile safe when pictures are converted on several threads.
std::mutex& TransformCreation()
{
    // Being local, the mutex is constructed on first use, so it is ready even when another static
    // object converts colours during start-up.
    static std::mutex mutex;
    return mutex;
}

cmsHPROFILE SharedSRGB()
{
    static const cmsHPROFILE profile = cmsCreate_sRGBProfile();
    return profile;
}

// A display profile of version 2.1 with the 1998 wide-gamut primaries, a D65 white and a gamma of 563/256.
QByteArray BuildWideGamutRGB()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    // 563/256 is 2.19921875. One curve serves all three channels; the profile takes its own copy,
    // so the curve is freed before the null test and a failed build leaks nothing.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    if (profile == nullptr)
        return {};
    // The version has to be set before the description is written, because lcms2 picks the tag's
    // text type from the profile version at that moment.
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998)");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    // Saving takes two calls: with a null buffer lcms2 only reports the size, then the second call
    // fills the array. If that one fails the array is cleared, so callers get either a whole
    // profile or an empty array.
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(static_cast<qsizetype>(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

const QByteArray& WideGamutRGB()
{
    static const QByteArray bytes = BuildWideGamutRGB();
    return bytes;
}

// Multiplying by 257 repeats the byte in both halves of the word, so the full range is reached at
// both ends: 0 stays 0, 0x80 becomes 0x8080 and 255 becomes 65535.
std::uint16_t Word(std::uint8_t byte)
{
    return static_cast<std::uint16_t>(byte * 257);
}

// The byte is read as signed first: 0xF6 is −10, which gives 118 × 257 = 0x7676. The top value 127
// gives 65535.
std::uint16_t LabWord(std::uint8_t byte)
{
    return static_cast<std::uint16_t>((static_cast<std::int8_t>(byte) + 128) * 257);
}

// Undoes Word exactly. Other words are cut, not rounded: 0x80FF gives 0x80.
std::uint8_t High(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word >> 8);
}

// Lays the pixels out in the channel order that ColorFormatTypes promises to lcms2, so swapped
// channels, inverted ink and byte order are all dealt with here. The format must already be
// checked, since it indexes kBytesPerPixel. Each case must write as many words as its format has
// channels, or the words of all later pixels shift.
void FillWords(int format, const std::uint8_t* source, std::uint16_t* words, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = source + static_cast<std::ptrdiff_t>(i) * kBytesPerPixel[format];
        switch (format) {
        case pvcfRGB24:
        case pvcfYCbCr:
            *words++ = Word(p[0]);
            *words++ = Word(p[1]);
            *words++ = Word(p[2]);
            break;
        case pvcfBGR24:
            *words++ = Word(p[2]);
            *words++ = Word(p[1]);
            *words++ = Word(p[0]);
            break;
        case pvcfCMYK:
            // The transform expects 0 for no ink, so a stored 255 becomes word 0 and a stored 0
            // becomes 65535.
            for (int c = 0; c < 4; ++c)
                *words++ = Word(static_cast<std::uint8_t>(255 - p[c]));
            break;
        case pvcfCMYK6:
            for (int c = 0; c < 4; ++c)
                *words++ = Word(p[c]);
            break;
        case pvcfCIELab:
            *words++ = Word(p[0]);
            *words++ = LabWord(p[1]);
            *words++ = LabWord(p[2]);
            break;
        case pvcfGray8: *words++ = Word(p[0]); break;
        case pvcfRGB48:
        case pvcfRGB48BigEndian:
            for (int c = 0; c < 3; ++c) {
                // The two names fit pvcfRGB48, where the low byte comes first. For the big-endian
                // format they change roles: bytes 0x12, 0x34 give 0x1234 there and 0x3412 in
                // pvcfRGB48.
                const std::uint16_t low = p[2 * c], high = p[2 * c + 1];
                *words++ = format == pvcfRGB48 ? static_cast<std::uint16_t>(low | high << 8)
                                               : static_cast<std::uint16_t>(high | low << 8);
            }
            break;
        default: break;
        }
    }
}

// Any format other than pvcfBGR24 is written as four inverted CMYK bytes, which is why
// TranslateRow lets only these two output formats through.
void WriteTarget(int format, const std::uint16_t* words, std::uint8_t* target, int count)
{
    for (int i = 0; i < count; ++i) {
        if (format == pvcfBGR24) {
            target[0] = High(words[2]);
            target[1] = High(words[1]);
            target[2] = High(words[0]);
            words += 3;
            target += 3;
        } else {
            for (int c = 0; c < 4; ++c)
                target[c] = static_cast<std::uint8_t>(255 - High(words[c]));
            words += 4;
            target += 4;
        }
    }
}

// Gives the row layout of a bitmap's pixel format. Rows of pv24RGB are stored blue first, hence
// pvcfBGR24. The answer −1 makes ConvertBitmap refuse the bitmap.
int InputCode(TPVPixelFormat format)
{
    switch (format) {
    case pv8g: return pvcfGray8;
    case pv24RGB: return pvcfBGR24;
    case pvCMYK: return pvcfCMYK;
    case pvRGB48: return pvcfRGB48;
    case pvCIELab: return pvcfCIELab;
    default: return -1;
    }
}

bool ValidFormat(int format)
{
    return format >= 0 && format < kColorFormatCount;
}

}  // namespace

// Indexed by TPVColorFormat. Both 24-bit orders and both 48-bit byte orders share TYPE_RGB_16,
// because FillWords has already put the words in red, green, blue order.
const std::array<std::uint32_t, kColorFormatCount> ColorFormatTypes{TYPE_RGB_16,  TYPE_RGB_16, TYPE_CMYK_16,
                                                                    TYPE_CMYK_16, TYPE_Lab_16, TYPE_GRAY_16,
                                                                    TYPE_RGB_16,  TYPE_RGB_16, kYCbCr16};

QByteArray BuiltInCMYKProfileData()
{
    return {};
}

bool LoadColorManagementLibrary()
{
    return true;
}

bool ProfileMatchesColorFormat(const TPVICC& holder, int format)
{
    // A holder without a known colour space matches every format, even one out of range, so this
    // test must stay ahead of the range check.
    if (holder.ColorSpace.isEmpty())
        return true;
    if (!ValidFormat(format))
        return false;
    // Signatures are four characters long and padded with blanks; the comparison is exact, so the
    // trailing blanks count.
    static const char* const signatures[kColorFormatCount] = {"RGB ", "RGB ", "CMYK", "CMYK", "Lab ",
                                                              "GRAY", "RGB ", "RGB ", "YCbr"};
    return holder.ColorSpace == QLatin1String(signatures[format]);
}

void TranslateColors(void* transform, const std::uint16_t* input, std::uint16_t* output, int count)
{
    // The count must be positive before the cast: −1 would turn into 4294967295 pixels.
    if (transform != nullptr && count > 0)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform), input, output, static_cast<cmsUInt32Number>(count));
}

TPVICC::~TPVICC()
{
    Clear();
}

TPVICC::TPVICC(const TPVICC& source)
{
    Assign(source);
}

TPVICC& TPVICC::operator=(const TPVICC& source)
{
    if (&source != this)
        Assign(source);
    return *this;
}

TPVICC::TPVICC(TPVICC&& source) noexcept
{
    *this = std::move(source);
}

TPVICC& TPVICC::operator=(TPVICC&& source) noexcept
{
    if (&source == this)
        return *this;
    // Releases this holder's own transform and profile before their pointers are overwritten;
    // otherwise both would leak.
    Clear();
    raw_ = std::move(source.raw_);
    // Each handle is taken and nulled in one step, so the source's destructor cannot close what
    // this holder now owns.
    profileHandle_ = std::exchange(source.profileHandle_, nullptr);
    sharedProfile_ = std::exchange(source.sharedProfile_, false);
    TransformHandle = std::exchange(source.TransformHandle, nullptr);
    transformInput_ = std::exchange(source.transformInput_, 0);
    transformOutput_ = std::exchange(source.transformOutput_, 0);
    Applied = std::exchange(source.Applied, false);
    ColorSpace = std::move(source.ColorSpace);
    source.raw_.clear();
    source.ColorSpace.clear();
    return *this;
}

void TPVICC::Clear()
{
    // Must come before Applied is reset, because freeing a cached transform sets that flag.
    CloseProfile();
    raw_.clear();
    Applied = false;
}

void TPVICC::LoadFromBuffer(const void* data, int length)
{
    Clear();
    if (data != nullptr && length > 0)
        raw_ = QByteArray(static_cast<const char*>(data), length);
    OpenProfile();
}

bool TPVICC::LoadFromStream(TPVStream& stream)
{
    Clear();
    QByteArray bytes;
    if (!ReadStringFromStream(stream, bytes))
        return false;
    raw_ = std::move(bytes);
    OpenProfile();
    return true;
}

// The raw form is the bare profile; the other form puts the length in front, as LoadFromStream
// reads it back.
void TPVICC::SaveToStream(TPVStream& stream, bool rawOnly) const
{
    if (rawOnly)
        stream.Write(raw_.constData(), raw_.size());
    else
        WriteStringToStream(stream, raw_);
}

void TPVICC::Assign(const TPVICC& source)
{
    if (&source == this)
        return;
    const QByteArray bytes = source.raw_;
    Clear();
    raw_ = bytes;
    OpenProfile();
}

// Does nothing about a handle that is already open, so a second call opens no second profile.
// Bytes that lcms2 rejects leave the handle null but stay in raw_, so they can still be saved.
void TPVICC::OpenProfile()
{
    if (profileHandle_ == nullptr && !raw_.isEmpty()) {
        profileHandle_ = cmsOpenProfileFromMem(raw_.constData(), static_cast<cmsUInt32Number>(raw_.size()));
        sharedProfile_ = false;
    }
    ColorSpace.clear();
    // An ICC header is 128 bytes long, so shorter data is not searched for a signature. The loop
    // below stops at a zero byte but keeps blanks, which ProfileMatchesColorFormat needs.
    if (raw_.size() > 128) {
        const char* signature = raw_.constData() + 16;
        int length = 0;
        while (length < 4 && signature[length] != '\0')
            ++length;
        ColorSpace = QString::fromLatin1(signature, length);
    }
}

// Leaves raw_ alone, so OpenProfile can open the same profile again. A shared handle is only
// forgotten, since other holders may still be using it.
void TPVICC::CloseProfile()
{
    FreeTransform();
    if (profileHandle_ != nullptr && !sharedProfile_)
        cmsCloseProfile(static_cast<cmsHPROFILE>(profileHandle_));
    profileHandle_ = nullptr;
    sharedProfile_ = false;
    transformInput_ = transformOutput_ = 0;
}

void TPVICC::LoadSRGB()
{
    Clear();
    profileHandle_ = SharedSRGB();
    // The holder now has a handle but no bytes, so IsValid and IsEmpty are both true; the one does
    // not rule out the other.
    sharedProfile_ = profileHandle_ != nullptr;
}

TPVICC TPVICC::SRGB()
{
    TPVICC holder;
    holder.LoadSRGB();
    return holder;
}

void TPVICC::LoadAdobeRGB()
{
    const QByteArray& bytes = WideGamutRGB();
    LoadFromBuffer(bytes.constData(), static_cast<int>(bytes.size()));
}

void TPVICC::LoadDefaultCMYK()
{
    // A profile holder belongs to no picture: the current context's profile.
    LoadDefaultCMYK(CurrentLibraryContext().Settings().DefaultCMYKProfile);
}

void TPVICC::LoadDefaultCMYK(const QByteArray& stored)
{
    Clear();
    // Every ICC profile carries "acsp" at bytes 36 to 39, which marks the data as plain. Anything
    // else that is not empty is taken for compressed data.
    if (stored.size() > 40 && stored.mid(36, 4) == "acsp") {
        LoadFromBuffer(stored.constData(), static_cast<int>(stored.size()));
        return;
    }
    if (stored.isEmpty())
        return;
    void* inflated = nullptr;
    int length = 0;
    // Data that does not inflate leaves the holder as Clear left it, empty and not valid, and the
    // caller sees no exception.
    try {
        InflateBuffer(stored.constData(), static_cast<int>(stored.size()), inflated, 0, length);
    } catch (const EZDecompressionError&) {
        return;
    }
    // Loading copies the bytes, so the inflated buffer can be freed straight afterwards.
    LoadFromBuffer(inflated, length);
    std::free(inflated);
}

void TPVICC::FreeTransform()
{
    if (TransformHandle != nullptr) {
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(TransformHandle));
        Applied = true;
    }
    TransformHandle = nullptr;
}

// Builds the transform on the first call and whenever the format pair changes, so a run of rows
// with the same pair pays for it once. A caller that changes the destination must call
// FreeTransform first.
bool TPVICC::PrepareTransform(TPVICC& dest, int inFormat, int outFormat)
{
    if (!LoadColorManagementLibrary() || !ValidFormat(inFormat) || !ValidFormat(outFormat))
        return false;
    if (TransformHandle == nullptr || inFormat != transformInput_ || outFormat != transformOutput_) {
        FreeTransform();
        if (profileHandle_ != nullptr && dest.profileHandle_ != nullptr) {
            const std::lock_guard lock(TransformCreation());
            TransformHandle = cmsCreateTransform(static_cast<cmsHPROFILE>(profileHandle_), ColorFormatTypes[inFormat],
                                                 static_cast<cmsHPROFILE>(dest.profileHandle_),
                                                 ColorFormatTypes[outFormat], INTENT_PERCEPTUAL, 0);
        }
        // The pair is recorded even when no transform could be made; the null handle still makes
        // the next call try again.
        transformInput_ = inFormat;
        transformOutput_ = outFormat;
    }
    return TransformHandle != nullptr;
}

bool TPVICC::TranslateRow(TPVICC& dest, int inFormat, int outFormat, const void* source, void* target, int count)
{
    if ((outFormat != pvcfBGR24 && outFormat != pvcfCMYK) || !ValidFormat(inFormat) || count < 0)
        return false;
    if (!PrepareTransform(dest, inFormat, outFormat))
        return false;
    // Tested after PrepareTransform, so a call with no pixels still tells whether the conversion
    // is possible, and null pointers are allowed for it.
    if (count == 0)
        return true;
    if (source == nullptr || target == nullptr)
        return false;
    const auto pixels = static_cast<std::size_t>(count);
    // Sizes are in words, not bytes: 100 pixels from pvcfBGR24 to pvcfCMYK need 300 words in and
    // 400 out.
    inputWords_.resize(pixels * T_CHANNELS(ColorFormatTypes[inFormat]));
    outputWords_.resize(pixels * T_CHANNELS(ColorFormatTypes[outFormat]));
    FillWords(inFormat, static_cast<const std::uint8_t*>(source), inputWords_.data(), count);
    TranslateColors(TransformHandle, inputWords_.data(), outputWords_.data(), count);
    WriteTarget(outFormat, outputWords_.data(), static_cast<std::uint8_t*>(target), count);
    return true;
}

bool TPVICC::ConvertBitmap(TPVBitmap& bitmap, TPVPixelFormat targetFormat, TPVICC& dest)
{
    const int input = InputCode(bitmap.GetPixelFormat());
    const int output = targetFormat == pv24RGB ? pvcfBGR24 : targetFormat == pvCMYK ? pvcfCMYK : -1;
    // The transform is made before any memory is taken for the new picture; the rows below then
    // find it cached.
    if (input < 0 || output < 0 || !PrepareTransform(dest, input, output))
        return false;

    TPVBitmap converted;
    converted.MemoryThreshold = bitmap.MemoryThreshold;
    converted.SetLocationField(bitmap.Location());
    converted.MonoConversion = bitmap.MonoConversion;
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    if (!converted.Allocate(width, height, targetFormat) || converted.IsEmpty())
        return false;
    // Rows go into a separate bitmap, so a failure halfway drops that one and leaves the caller's
    // pixels untouched.
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from = bitmap.Scanline(row);
        std::uint8_t* to = converted.Scanline(row);
        if (from == nullptr || to == nullptr || !TranslateRow(dest, input, output, from, to, width))
            return false;
    }
    // Sets Applied, and has to happen while this holder still surely has its transform, that is,
    // before AssignImage.
    FreeTransform();

    // The bitmap takes the new pixels and their empty profile, and keeps its own alpha channel. This holder may be
    // the bitmap's own profile, which the copy empties; nothing of it is used after.
    bitmap.AssignImage(converted);
    return true;
}
