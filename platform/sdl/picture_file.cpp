#include "platform/sdl/picture_file.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/base/files.h"

#ifdef KE_HAVE_PNG_DECODER
#include "platform/sdl/png_decoder.h"
#endif

#ifdef KE_HAVE_LIBJPEG
#include <csetjmp>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// After jpeglib.h: the decoder's message codes.
#include <jerror.h>
#endif

namespace sdl {
namespace {

#ifdef KE_HAVE_LIBJPEG

bool isJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// The decoder's fault handling: an error leaves through escape; a warning is counted and the
// first one kept, since it is the one that says where the damage starts.
struct StrictErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    int warnings = 0;
    char message[JMSG_LENGTH_MAX] = {};
};

void onError(j_common_ptr decoder) {
    auto* errors = reinterpret_cast<StrictErrors*>(decoder->err);
    (*decoder->err->format_message)(decoder, errors->message);
    std::longjmp(errors->escape, 1);
}

void onMessage(j_common_ptr decoder, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    auto* errors = reinterpret_cast<StrictErrors*>(decoder->err);
    if (errors->warnings++ == 0) {
        (*decoder->err->format_message)(decoder, errors->message);
    }
}

enum class JpegResult { kDecoded, kDamaged, kNotForUs };

// Decodes a JPEG to 32-bit pixels with alpha 255. kNotForUs: a colour model the decoder cannot
// turn into RGB here (CMYK), left to the picture library.
JpegResult decodeJpeg(const std::string& bytes, SDL_Surface** out, std::string* fault) {
    jpeg_decompress_struct decoder{};
    StrictErrors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    errors.manager.emit_message = onMessage;
    // Written after setjmp and read after the jump back: kept out of registers.
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(errors.escape) != 0) {
        const bool conversion = errors.manager.msg_code == JERR_CONVERSION_NOTIMPL;
        jpeg_destroy_decompress(&decoder);
        SDL_FreeSurface(surface);
        if (conversion) {
            return JpegResult::kNotForUs;
        }
        *fault = std::string("damaged JPEG: ") + errors.message;
        return JpegResult::kDamaged;
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&decoder, TRUE);
    // ARGB8888's bytes as they lie in memory.
    decoder.out_color_space = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&decoder);
    surface =
        SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(decoder.output_width),
                                       static_cast<int>(decoder.output_height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        *fault = SDL_GetError();
        jpeg_destroy_decompress(&decoder);
        return JpegResult::kDamaged;
    }
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = static_cast<JSAMPROW>(surface->pixels) +
                       static_cast<size_t>(decoder.output_scanline) * static_cast<size_t>(surface->pitch);
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    if (errors.warnings > 0) {
        *fault = std::string("damaged JPEG: ") + errors.message;
        SDL_FreeSurface(surface);
        return JpegResult::kDamaged;
    }
    *out = surface;
    return JpegResult::kDecoded;
}

#endif

// The picture library's reader. Where it is a shared library of its own it is loaded the first
// time a picture needs it (a kind our readers leave to it, or a damaged one): most runs never do,
// and start without it and the libraries it brings along. Null, and the reason in fault, when it
// cannot be loaded.
decltype(&IMG_Load_RW) pictureLibrary(std::string* fault) {
#ifdef KE_IMAGE_LIBRARY
    static std::string missing;
    static const auto load = []() -> decltype(&IMG_Load_RW) {
        void* library = SDL_LoadObject(KE_IMAGE_LIBRARY);  // kept for the rest of the run
        void* function = library ? SDL_LoadFunction(library, "IMG_Load_RW") : nullptr;
        if (!function) {
            missing = SDL_GetError();
        }
        return reinterpret_cast<decltype(&IMG_Load_RW)>(function);
    }();
    if (!load) {
        *fault = "cannot load SDL_image: " + missing;
    }
    return load;
#else
    (void)fault;
    return &IMG_Load_RW;
#endif
}

}  // namespace

SDL_Surface* loadPictureFile(const std::string& path, std::string* fault) {
    std::string bytes;
    if (const int error = ke::readWholeFile(path, bytes); error != 0) {
        *fault = std::strerror(error);
        return nullptr;
    }
#ifdef KE_HAVE_LIBJPEG
    if (isJpeg(bytes)) {
        SDL_Surface* decoded = nullptr;
        switch (decodeJpeg(bytes, &decoded, fault)) {
            case JpegResult::kDecoded:
                return decoded;
            case JpegResult::kDamaged:
                return nullptr;
            case JpegResult::kNotForUs:
                break;
        }
    }
#endif
    std::string damage;
#ifdef KE_HAVE_PNG_DECODER
    // Our own reader first; damage it finds is confirmed by the picture library, which reads
    // past some of it (and then its picture is drawn, as it always was).
    switch (PngDecoded png = decodePng(bytes); png.verdict) {
        case PngVerdict::kDecoded:
            return png.surface;
        case PngVerdict::kRefused:
            *fault = "damaged PNG: " + png.fault;
            return nullptr;
        case PngVerdict::kDamaged:
            damage = "damaged PNG: " + png.fault;
            break;
        case PngVerdict::kNotMine:
            break;
    }
#endif
    const auto load = pictureLibrary(fault);
    if (!load) {
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = source ? load(source, 1) : nullptr;
    if (!decoded) {
        *fault = damage.empty() ? IMG_GetError() : damage;
    }
    return decoded;
}

}  // namespace sdl
