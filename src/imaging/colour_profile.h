#pragma once

#include "imaging/pixel_formats.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// One colour profile and the cached transform from its colour space into a second profile's.
//
// The profile's bytes are kept exactly as a picture file carried them, so that writers can embed them again
// unchanged. The colour work is done by the linked colour-management library (lcms2); its handles stay inside this
// class, and callers see them only as opaque pointers.
//
// Decisions:
// - The sRGB profile is built by the library, once for the whole process and only when first asked for; every holder
//   opened by LoadSRGB shares that one handle and never closes it. Each bitmap carries such a holder, so opening one
//   per bitmap would cost a profile build for every alpha channel and temporary picture.
// - There is no built-in CMYK press profile at hand whose licence allows shipping it, so BuiltInCMYKProfileData
//   answers none. LoadDefaultCMYK loads the settings' DefaultCMYKProfile, which starts as those bytes, inflating it
//   when it is zlib-compressed; while it is empty the holder stays empty and not valid, and callers take their plain
//   CMYK formulas.
// - The wide-gamut RGB profile is built with the library from the 1998 primaries (display class, version 2.1) and
//   kept process-wide as bytes.
// - Lab rows are fed in the library's own 16-bit encoding: a and b are (signed byte + 128) x 257, so -128 is word 0
//   and 0 is the neutral 0x8080.
// - A conversion whose transform cannot be made writes nothing and answers false; callers then use their own plain
//   conversion. The row buffers are kept by the holder and reused from row to row.
// - The cached transform is keyed by the format pair alone, not by the destination: every caller keeps one
//   destination for each holder. A transform owns what it needs, so it outlives the destination's holder safely.

/// The layout of one row of pixels handed to TranslateRow.
enum TPVColorFormat : std::uint8_t {
    pvcfRGB24 = 0,
    pvcfBGR24 = 1,
    pvcfCMYK = 2,  ///< Stored inverted: 255 is no ink.
    pvcfCMYK6 = 3,
    pvcfCIELab = 4,
    pvcfGray8 = 5,
    pvcfRGB48 = 6,
    pvcfRGB48BigEndian = 7,
    pvcfYCbCr = 8,
};

inline constexpr int kColorFormatCount = 9;

/// The library's pixel type for each TPVColorFormat: 16-bit words, one for each channel of the format's colour space.
extern const std::array<std::uint32_t, kColorFormatCount> ColorFormatTypes;

/// The bytes of the library's own CMYK press profile, zlib-compressed or plain; empty, since it ships none.
QByteArray BuiltInCMYKProfileData();

/// The colour-management library is linked, so it is always there.
bool LoadColorManagementLibrary();

class TPVICC;
class TPVBitmap;
class TPVStream;

/// Whether pixels in format may be converted with the holder's profile, by its colour-space signature.
bool ProfileMatchesColorFormat(const TPVICC& holder, int format);

/// Runs a transform made by PrepareTransform over count pixels of 16-bit words, in the layouts of its two formats.
void TranslateColors(void* transform, const std::uint16_t* input, std::uint16_t* output, int count);

class TPVICC {
public:
    TPVICC() = default;
    ~TPVICC();
    /// A copy takes the source's bytes only, as Assign does.
    TPVICC(const TPVICC& source);
    TPVICC& operator=(const TPVICC& source);
    /// A move takes everything, the open profile and the cached transform included.
    TPVICC(TPVICC&& source) noexcept;
    TPVICC& operator=(TPVICC&& source) noexcept;

    void Clear();
    void LoadFromBuffer(const void* data, int length);
    void SetRaw(const QByteArray& raw) { LoadFromBuffer(raw.constData(), static_cast<int>(raw.size())); }
    /// A 4-byte little-endian length, then that many bytes. A negative length, or more than the stream holds, is a
    /// read error: the answer is false and the holder is left empty.
    bool LoadFromStream(TPVStream& stream);
    void SaveToStream(TPVStream& stream, bool rawOnly) const;
    void Assign(const TPVICC& source);
    void OpenProfile();
    void CloseProfile();
    void LoadSRGB();
    /// A holder on which LoadSRGB has been called.
    static TPVICC SRGB();
    void LoadAdobeRGB();
    /// Loads the current library context's DefaultCMYKProfile.
    void LoadDefaultCMYK();
    /// Loads a stored default profile, plain or zlib-compressed, as DefaultCMYKProfile holds it.
    void LoadDefaultCMYK(const QByteArray& stored);

    bool IsValid() const { return profileHandle_ != nullptr; }
    bool HasTransform() const { return TransformHandle != nullptr; }
    void FreeTransform();
    bool MatchesColorFormat(int format) const { return ProfileMatchesColorFormat(*this, format); }
    bool PrepareTransform(TPVICC& dest, int inFormat, int outFormat);
    /// Converts count pixels from source into target; target gets 3 bytes a pixel for pvcfBGR24, 4 for pvcfCMYK.
    bool TranslateRow(TPVICC& dest, int inFormat, int outFormat, const void* source, void* target, int count);
    /// Converts the whole bitmap in place into targetFormat (pv24RGB or pvCMYK); false leaves it as it was.
    bool ConvertBitmap(TPVBitmap& bitmap, TPVPixelFormat targetFormat, TPVICC& dest);

    const QByteArray& Raw() const { return raw_; }
    int RawLength() const { return static_cast<int>(raw_.size()); }
    bool IsEmpty() const { return raw_.isEmpty(); }
    void* ProfileHandle() const { return profileHandle_; }
    int TransformInput() const { return transformInput_; }
    int TransformOutput() const { return transformOutput_; }

    /// Set when a transform made from this holder is released: the pixels were converted with this profile.
    bool Applied = false;
    void* TransformHandle = nullptr;
    /// The data colour-space signature, bytes 16 to 19 of the profile; empty when unknown.
    QString ColorSpace;

private:
    QByteArray raw_;
    void* profileHandle_ = nullptr;
    bool sharedProfile_ = false;
    int transformInput_ = 0;
    int transformOutput_ = 0;
    std::vector<std::uint16_t> inputWords_;
    std::vector<std::uint16_t> outputWords_;
};
