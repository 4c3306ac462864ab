// The TIFF library, loaded the first time a TIFF photo is opened instead of at every start:
// it and the codecs it brings (WebP, Zstandard, LZMA, LERC, JBIG, deflate) are eight
// libraries that a JPEG's --info or --export never uses. The program and its modules link
// this file in place of the library itself (src/CMakeLists.txt); the tests, fuzzers and
// benchmarks link the library.
//
// Each function here has the library's own declaration (tiffio.h) and hands its call to
// the library's function of the same name. Only the functions the image layer calls are
// here: a call of any other makes the program's link fail, and it is added here then.
// Without the library every function does nothing and returns 0 (or no object), so a TIFF
// photo cannot be opened and is reported as unreadable, as a damaged one is.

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

// The library's function `name`, for `Ours` (the function here that stands in for it), of
// the type `Form` (that of `Ours` unless said); null without the library. Looked up once.
template <auto Ours, typename Form = decltype(Ours)>
Form Real(const char* name)
{
    static const auto real = [name] {
        void* const handle = TiffLibrary();
        return handle != nullptr ? reinterpret_cast<Form>(::dlsym(handle, name)) : nullptr;
    }();
    return real;
}

// Calls the library's function `name` with `arguments`; `missing` without the library.
template <auto Ours, typename Result, typename... Arguments>
Result Call(const char* name, Result missing, Arguments... arguments)
{
    const auto real = Real<Ours>(name);
    return real != nullptr ? real(arguments...) : missing;
}

template <auto Ours, typename... Arguments>
void CallVoid(const char* name, Arguments... arguments)
{
    if (const auto real = Real<Ours>(name))
        real(arguments...);
}

// Hands the field getter `Ours` to the library's va_list form of it, `name`. The form is
// named only by its type: taking its address would make the program's link need the
// library (at least where the compiler keeps every address it was given).
template <auto Ours>
int GetField(const char* name, TIFF* tif, uint32_t tag, va_list values)
{
    const auto real = Real<Ours, decltype(&TIFFVGetField)>(name);
    return real != nullptr ? real(tif, tag, values) : 0;
}

} // namespace

extern "C" {

TIFF* TIFFClientOpenExt(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                        TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                        TIFFMapFileProc map, TIFFUnmapFileProc unmap, TIFFOpenOptions* options)
{
    return Call<&TIFFClientOpenExt>("TIFFClientOpenExt", static_cast<TIFF*>(nullptr), name, mode, client, read, write,
                                    seek, close, size, map, unmap, options);
}

void TIFFClose(TIFF* tif) { CallVoid<&TIFFClose>("TIFFClose", tif); }

int TIFFGetField(TIFF* tif, uint32_t tag, ...)
{
    va_list values;
    va_start(values, tag);
    const int found = GetField<&TIFFGetField>("TIFFVGetField", tif, tag, values);
    va_end(values);
    return found;
}

int TIFFGetFieldDefaulted(TIFF* tif, uint32_t tag, ...)
{
    va_list values;
    va_start(values, tag);
    const int found = GetField<&TIFFGetFieldDefaulted>("TIFFVGetFieldDefaulted", tif, tag, values);
    va_end(values);
    return found;
}

int TIFFIsTiled(TIFF* tif) { return Call<&TIFFIsTiled>("TIFFIsTiled", 0, tif); }
uint32_t TIFFNumberOfStrips(TIFF* tif) { return Call<&TIFFNumberOfStrips>("TIFFNumberOfStrips", uint32_t{0}, tif); }
uint32_t TIFFNumberOfTiles(TIFF* tif) { return Call<&TIFFNumberOfTiles>("TIFFNumberOfTiles", uint32_t{0}, tif); }
uint64_t TIFFStripSize64(TIFF* tif) { return Call<&TIFFStripSize64>("TIFFStripSize64", uint64_t{0}, tif); }
uint64_t TIFFTileSize64(TIFF* tif) { return Call<&TIFFTileSize64>("TIFFTileSize64", uint64_t{0}, tif); }
tmsize_t TIFFScanlineSize(TIFF* tif) { return Call<&TIFFScanlineSize>("TIFFScanlineSize", tmsize_t{0}, tif); }

int TIFFReadScanline(TIFF* tif, void* buffer, uint32_t row, uint16_t sample)
{
    return Call<&TIFFReadScanline>("TIFFReadScanline", -1, tif, buffer, row, sample);
}

int TIFFRGBAImageOK(TIFF* tif, char message[1024])
{
    return Call<&TIFFRGBAImageOK>("TIFFRGBAImageOK", 0, tif, message);
}

int TIFFRGBAImageBegin(TIFFRGBAImage* image, TIFF* tif, int stop, char message[1024])
{
    return Call<&TIFFRGBAImageBegin>("TIFFRGBAImageBegin", 0, image, tif, stop, message);
}

int TIFFRGBAImageGet(TIFFRGBAImage* image, uint32_t* raster, uint32_t width, uint32_t height)
{
    return Call<&TIFFRGBAImageGet>("TIFFRGBAImageGet", 0, image, raster, width, height);
}

void TIFFRGBAImageEnd(TIFFRGBAImage* image) { CallVoid<&TIFFRGBAImageEnd>("TIFFRGBAImageEnd", image); }

TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler handler)
{
    return Call<&TIFFSetErrorHandler>("TIFFSetErrorHandler", TIFFErrorHandler{}, handler);
}

TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler handler)
{
    return Call<&TIFFSetWarningHandler>("TIFFSetWarningHandler", TIFFErrorHandler{}, handler);
}

TIFFOpenOptions* TIFFOpenOptionsAlloc(void)
{
    return Call<&TIFFOpenOptionsAlloc>("TIFFOpenOptionsAlloc", static_cast<TIFFOpenOptions*>(nullptr));
}

void TIFFOpenOptionsFree(TIFFOpenOptions* options) { CallVoid<&TIFFOpenOptionsFree>("TIFFOpenOptionsFree", options); }

void TIFFOpenOptionsSetMaxSingleMemAlloc(TIFFOpenOptions* options, tmsize_t most)
{
    CallVoid<&TIFFOpenOptionsSetMaxSingleMemAlloc>("TIFFOpenOptionsSetMaxSingleMemAlloc", options, most);
}

void TIFFOpenOptionsSetErrorHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data)
{
    CallVoid<&TIFFOpenOptionsSetErrorHandlerExtR>("TIFFOpenOptionsSetErrorHandlerExtR", options, handler, data);
}

void TIFFOpenOptionsSetWarningHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data)
{
    CallVoid<&TIFFOpenOptionsSetWarningHandlerExtR>("TIFFOpenOptionsSetWarningHandlerExtR", options, handler, data);
}

} // extern "C"
