# SDL2 and its image, ttf and mixer libraries as tools/web/deps.sh builds them for the browser:
# static only, so their packages name their targets "...-static"; the SDL front end links them by
# their plain names, given here.
#
# The image library reads PNG and JPEG with its own built-in decoder, but its package file asks for
# the system's libpng and libjpeg all the same: stand-ins that link nothing.
foreach(stand_in PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${stand_in})
    add_library(${stand_in} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2 CONFIG REQUIRED)
foreach(lib SDL2_image SDL2_ttf SDL2_mixer)
  find_package(${lib} CONFIG REQUIRED)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()
