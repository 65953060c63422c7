/*
 * Bridges C++ to the JavaScript of the surrounding page. The EM_JS bodies run as JavaScript and
 * receive plain numbers and addresses in the module's memory, so the functions in web turn strings
 * and vectors into pointers before calling them. Those pointers are borrowed from the caller's
 * arguments or from locals here and are meant for the length of the call. Text comes back through
 * a buffer that the C++ side supplies.
 */
#include "platform/web/page.h"

#include <emscripten.h>

// The page's side of each call is in host.js, under window.kestrine. (JavaScript: not for clang-format.)
// clang-format off
EM_JS(int, ke_page_width, (), { return window.innerWidth | 0; });
EM_JS(int, ke_page_height, (), { return window.innerHeight | 0; });
EM_JS(int, ke_host_call,
      (const char* method, const char* kinds, const char* const* texts, const int32_t* numbers, char* line,
       int room),
      {
          var args = [];
          var kindText = UTF8ToString(kinds);
          var t = 0;
          var n = 0;
          for (var k = 0; k < kindText.length; ++k) {
              if (kindText[k] === 's') {
                  // HEAP32 counts in 4-byte words, hence the shift: an array at byte 1000 starts
                  // at word 250. Kinds "sis" take texts[0], numbers[0], texts[1], so t and n
                  // advance separately.
                  args.push(UTF8ToString(HEAP32[(texts >> 2) + t++]));
              } else {
                  args.push(HEAP32[(numbers >> 2) + n++]);
              }
          }
          var said = window.kestrine.host.call(UTF8ToString(method), args);
          if (typeof said !== 'string') {
              // An answer that is not a string counts as no such request, and the buffer is left
              // as it was.
              return 0;
          }
          stringToUTF8(said, line, room);
          return 1;
      });
EM_JS(void, ke_persist, (), { Module['kestrinePersist'](); });
// subarray gives a view of the module's memory, not a copy, so the pixels hold only as long as the
// caller's buffer does.
EM_JS(void, ke_keep_shot, (const char* path, const uint8_t* pixels, int width, int height), {
    window.kestrine.keepShot(UTF8ToString(path), HEAPU8.subarray(pixels, pixels + width * height * 4), width,
                             height);
});
EM_JS(void, ke_finish_script, (int status, const char* message),
      { window.kestrine.finishScript(status, UTF8ToString(message)); });
// clang-format on

namespace web {

ke::Size pageSize() {
    return {static_cast<float>(ke_page_width()), static_cast<float>(ke_page_height())};
}

bool askHost(const std::string& method, const std::string& kinds, const std::vector<std::string>& texts,
             const std::vector<int32_t>& numbers, std::string* line) {
    std::vector<const char*> textPointers;
    for (const std::string& text : texts) {
        textPointers.push_back(text.c_str());
    }
    // A request's line is short; a label beyond this is cut, never written past the end.
    std::vector<char> said(4096, '\0');
    // The room passed includes the closing zero, so at most 4095 bytes of text come back.
    if (!ke_host_call(method.c_str(), kinds.c_str(), textPointers.data(), numbers.data(), said.data(),
                      static_cast<int>(said.size()))) {
        return false;
    }
    *line = said.data();
    return true;
}

void persistSettings() {
    ke_persist();
}

void keepShot(const std::string& path, const uint8_t* pixels, int width, int height) {
    ke_keep_shot(path.c_str(), pixels, width, height);
}

void finishScript(int status, const std::string& message) {
    ke_finish_script(status, message.c_str());
}

}  // namespace web
