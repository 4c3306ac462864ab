// The TIFF library, loaded the first time a TIFF photo is opened instead of at every start:
// it and the codecs it brings (WebP, Zstandard, LZMA, LERC, JBIG, deflate) are eight
// libraries that a JPEG's --info or --export never uses. The program and its modules link
// this file in place of the library itself (src/CMakeLists.txt); the tests, fuzzers and
// benchmarks link the library.
//
// Each function here has the library's own declaration (tiffio.h) and hands its call to
// the library's function of the same name. Only the functions the image layer calls are
// here: a call of any other makes the program's link fail, and it is added here then.
// Without the library every function does nothing and returns 0, so a TIFF photo cannot
// be opened and is reported as unreadable, as a damaged one is.

#include <tiffio.h>

#include <cstdarg>

#include <dlfcn.h>

#ifndef QUILLET_TIFF_LIBRARY
#error "QUILLET_TIFF_LIBRARY names the TIFF library's shared object (its soname)"
#endif

namespace {

void* TiffLibrary()
{
    // Loaded once, on the first call from any thread, and kept until the process ends.
    static void* const handle = ::dlopen(QUILLET_TIFF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The library's function `name` of the type `Function`; null without the library.
template <typename Function>
Function Real(const char* name)
{
    void* const handle = TiffLibrary();
    return handle != nullptr ? reinterpret_cast<Function>(::dlsym(handle, name)) : nullptr;
}

} // namespace

extern "C" {

TIFF* TIFFClientOpenExt(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                        TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                        TIFFMapFileProc map, TIFFUnmapFileProc unmap, TIFFOpenOptions* options)
{
    static const auto real = Real<decltype(&TIFFClientOpenExt)>("TIFFClientOpenExt");
    return real != nullptr ? real(name, mode, client, read, write, seek, close, size, map, unmap, options) : nullptr;
}

void TIFFClose(TIFF* tif)
{
    static const auto real = Real<decltype(&TIFFClose)>("TIFFClose");
    if (real != nullptr)
        real(tif);
}

int TIFFGetField(TIFF* tif, uint32_t tag, ...)
{
    static const auto real = Real<decltype(&TIFFVGetField)>("TIFFVGetField");
    if (real == nullptr)
        return 0;
    va_list values;
    va_start(values, tag);
    const int found = real(tif, tag, values);
    va_end(values);
    return found;
}

int TIFFGetFieldDefaulted(TIFF* tif, uint32_t tag, ...)
{
    static const auto real = Real<decltype(&TIFFVGetFieldDefaulted)>("TIFFVGetFieldDefaulted");
    if (real == nullptr)
        return 0;
    va_list values;
    va_start(values, tag);
    const int found = real(tif, tag, values);
    va_end(values);
    return found;
}

int TIFFIsTiled(TIFF* tif)
{
    static const auto real = Real<decltype(&TIFFIsTiled)>("TIFFIsTiled");
    return real != nullptr ? real(tif) : 0;
}

uint32_t TIFFNumberOfStrips(TIFF* tif)
{
    static const auto real = Real<decltype(&TIFFNumberOfStrips)>("TIFFNumberOfStrips");
    return real != nullptr ? real(tif) : 0;
}

uint32_t TIFFNumberOfTiles(TIFF* tif)
{
    static const auto real = Real<decltype(&TIFFNumberOfTiles)>("TIFFNumberOfTiles");
    return real != nullptr ? real(tif) : 0;
}

uint64_t TIFFStripSize64(TIFF* tif)
{
    static const auto real = Real<decltype(&TIFFStripSize64)>("TIFFStripSize64");
    return real != nullptr ? real(tif) : 0;
}

uint64_t TIFFTileSize64(TIFF* tif)
{
    static const auto real = Real<decltype(&TIFFTileSize64)>("TIFFTileSize64");
    return real != nullptr ? real(tif) : 0;
}

tmsize_t TIFFScanlineSize(TIFF* tif)
{
    static const auto real = Real<decltype(&TIFFScanlineSize)>("TIFFScanlineSize");
    return real != nullptr ? real(tif) : 0;
}

int TIFFReadScanline(TIFF* tif, void* buffer, uint32_t row, uint16_t sample)
{
    static const auto real = Real<decltype(&TIFFReadScanline)>("TIFFReadScanline");
    return real != nullptr ? real(tif, buffer, row, sample) : -1;
}

int TIFFRGBAImageOK(TIFF* tif, char message[1024])
{
    static const auto real = Real<decltype(&TIFFRGBAImageOK)>("TIFFRGBAImageOK");
    return real != nullptr ? real(tif, message) : 0;
}

int TIFFRGBAImageBegin(TIFFRGBAImage* image, TIFF* tif, int stop, char message[1024])
{
    static const auto real = Real<decltype(&TIFFRGBAImageBegin)>("TIFFRGBAImageBegin");
    return real != nullptr ? real(image, tif, stop, message) : 0;
}

int TIFFRGBAImageGet(TIFFRGBAImage* image, uint32_t* raster, uint32_t width, uint32_t height)
{
    static const auto real = Real<decltype(&TIFFRGBAImageGet)>("TIFFRGBAImageGet");
    return real != nullptr ? real(image, raster, width, height) : 0;
}

void TIFFRGBAImageEnd(TIFFRGBAImage* image)
{
    static const auto real = Real<decltype(&TIFFRGBAImageEnd)>("TIFFRGBAImageEnd");
    if (real != nullptr)
        real(image);
}

TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler handler)
{
    static const auto real = Real<decltype(&TIFFSetErrorHandler)>("TIFFSetErrorHandler");
    return real != nullptr ? real(handler) : nullptr;
}

TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler handler)
{
    static const auto real = Real<decltype(&TIFFSetWarningHandler)>("TIFFSetWarningHandler");
    return real != nullptr ? real(handler) : nullptr;
}

TIFFOpenOptions* TIFFOpenOptionsAlloc(void)
{
    static const auto real = Real<decltype(&TIFFOpenOptionsAlloc)>("TIFFOpenOptionsAlloc");
    return real != nullptr ? real() : nullptr;
}

void TIFFOpenOptionsFree(TIFFOpenOptions* options)
{
    static const auto real = Real<decltype(&TIFFOpenOptionsFree)>("TIFFOpenOptionsFree");
    if (real != nullptr)
        real(options);
}

void TIFFOpenOptionsSetMaxSingleMemAlloc(TIFFOpenOptions* options, tmsize_t most)
{
    static const auto real = Real<decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc)>("TIFFOpenOptionsSetMaxSingleMemAlloc");
    if (real != nullptr)
        real(options, most);
}

void TIFFOpenOptionsSetErrorHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data)
{
    static const auto real = Real<decltype(&TIFFOpenOptionsSetErrorHandlerExtR)>("TIFFOpenOptionsSetErrorHandlerExtR");
    if (real != nullptr)
        real(options, handler, data);
}

void TIFFOpenOptionsSetWarningHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data)
{
    static const auto real =
        Real<decltype(&TIFFOpenOptionsSetWarningHandlerExtR)>("TIFFOpenOptionsSetWarningHandlerExtR");
    if (real != nullptr)
        real(options, handler, data);
}

} // extern "C"
