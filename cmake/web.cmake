# The browser build's libraries: SDL2, SDL2_image, SDL2_ttf (with FreeType),
# Box2D and tinyxml2 (no SDL_mixer: the page's sound is Web Audio), built for
# wasm by scripts/web-libs into PELMORA_WEB_PREFIX. They are offered under the same target names as the
# native build's pkg-config modules, so the engine's CMake files do not care
# which build they are in. The link itself goes through the prefix's response
# file (archives by path, and options with a '$' that CMake would mangle).
set(PELMORA_WEB_PREFIX "" CACHE PATH "Install prefix of the wasm runtime libraries (scripts/web-libs)")
if(NOT PELMORA_WEB_PREFIX OR NOT EXISTS "${PELMORA_WEB_PREFIX}/lib/web-link.rsp")
  message(FATAL_ERROR "PELMORA_WEB_PREFIX must name the prefix that scripts/web-libs prints "
                      "(with lib/web-link.rsp); got '${PELMORA_WEB_PREFIX}'")
endif()
set(WEB_LIBS_LINK_RSP "${PELMORA_WEB_PREFIX}/lib/web-link.rsp")

function(pelmora_web_library name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set(dirs)
  foreach(dir ${ARGN})
    list(APPEND dirs "${PELMORA_WEB_PREFIX}/include/${dir}")
  endforeach()
  set_target_properties(PkgConfig::${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}" SYSTEM OFF)
endfunction()

# Plain -I, not -isystem: emscripten puts its own SDL 1 headers among the
# system headers (sysroot/include/SDL), and ours must be found first.
pelmora_web_library(BOX2D .)
pelmora_web_library(TINYXML2 .)
pelmora_web_library(SDL2 SDL2)
pelmora_web_library(SDL2_IMAGE SDL2)
pelmora_web_library(SDL2_TTF SDL2)
