#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"

bool TPVBitmap::LoadFromFile(const QString& fileName, TPVIOParams* params)
{
    const auto io = TPictavoIO::CreateForBitmap(*this);
    if (params)
        io->Params.Assign(*params);
    io->LoadFromFile(fileName);
    if (params)
        params->Assign(io->Params);
    return !io->Aborting();
}

bool TPVBitmap::SaveToFile(const QString& fileName, TPVIOParams* params)
{
    const auto io = TPictavoIO::CreateForBitmap(*this);
    if (params) {
        io->Params.Assign(*params);
    } else {
        const struct {
            TPVPixelFormat format;
            int bits, samples;
        } kByFormat[] = {{pv1g, 1, 1}, {pv8p, 8, 1}, {pv8g, 8, 1}, {pv16g, 16, 1}, {pv24RGB, 8, 3}};
        for (const auto& [format, bits, samples] : kByFormat)
            if (format == GetPixelFormat()) {
                io->Params.BitsPerSample = bits;
                io->Params.SamplesPerPixel = samples;
            }
        if (GetPixelFormat() == pv8g)
            io->Params.JpegColorSpace = 1;
    }
    io->SaveToFile(fileName);
    return !io->Aborting();
}
