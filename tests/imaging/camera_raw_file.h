/*
 * Writes a two-directory TIFF file in a fixed order: the preview's tags and rows, the end of that
 * directory, then the mosaic's tags and rows. The preview directory announces one child, which
 * makes the TIFF library store the mosaic as its sub-directory and not as a second page.
 */
#pragma once

// A small camera raw file written with the TIFF library: a colour-filter mosaic whose left half is bright and right
// half dark, under a red-green-green-blue filter, with an all-red preview of the camera as its first page.
#include <QFile>
#include <QString>

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace camera_raw_file {

// The mosaic's sides are even, so the 2 x 2 filter fits a whole number of times and half size is
// exactly 32 x 24.
constexpr int kWidth = 64, kHeight = 48, kThumbWidth = 16, kThumbHeight = 12;

// Returns false when the file cannot be opened or when a row or the first directory cannot be
// written. The comma expressions close the file before they yield false.
inline bool WriteRawFile(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const std::uint8_t version[4] = {1, 4, 0, 0};
    // A placeholder offset; the TIFF library puts in the real one when it writes the child
    // directory.
    std::uint64_t subIfd[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kThumbWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kThumbHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kThumbHeight);
    TIFFSetField(tif, TIFFTAG_MAKE, "Quorvane");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test Camera");
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Quorvane Test Camera");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, subIfd);
    std::vector<std::uint8_t> thumb(kThumbWidth * 3);
    // Sets each third byte; green and blue keep the zeros the vector starts with.
    for (int x = 0; x < kThumbWidth; ++x)
        thumb[x * 3] = 255;
    for (int y = 0; y < kThumbHeight; ++y)
        if (TIFFWriteScanline(tif, thumb.data(), y, 0) < 0)
            return TIFFClose(tif), false;
    if (!TIFFWriteDirectory(tif))
        return TIFFClose(tif), false;

    const std::uint16_t repeat[2] = {2, 2};
    // Colour codes in reading order, 0 red, 1 green and 2 blue: red and green on even rows, green
    // and blue on odd ones.
    const std::uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    std::vector<std::uint16_t> row(kWidth);
    // Columns 0 to 31 get 40000 and columns 32 to 63 get 2000.
    for (int x = 0; x < kWidth; ++x)
        row[x] = x < kWidth / 2 ? 40000 : 2000;
    for (int y = 0; y < kHeight; ++y)
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
            return TIFFClose(tif), false;
    // Closing also writes out the second directory.
    TIFFClose(tif);
    return true;
}

}  // namespace camera_raw_file
