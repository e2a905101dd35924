# One static library per layer of src/, bottom first. A library compiles with an include
# directory that holds only its own folders and the folders below it, so an include that points
# up or across the layers does not compile. Every library but the machine's also puts a
# directory of headers that stop the build first on its include path: POSIX, the terminal,
# printing and PDF headers belong to src/platform/ alone.

set(LORVANE_LAYERS text platform ui print config app)
set(LORVANE_LAYER_FOLDERS_text text)
set(LORVANE_LAYER_FOLDERS_platform platform)
set(LORVANE_LAYER_FOLDERS_ui ui)
# The file list model is data beside the engine (scripts/check_layers.sh keeps the two apart).
set(LORVANE_LAYER_FOLDERS_print print model)
# Below the screens: what they keep between runs (config/: the settings record's file, the text
# settings file, the encoding chosen per file) and what every screen may work on
# (session/session.h; each screen folder adds a context of its own).
set(LORVANE_LAYER_FOLDERS_config config session)
# The screens, the shell and the command line: every other folder of src/.
file(GLOB lorvane_src_entries RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*)
set(LORVANE_LAYER_FOLDERS_app)
foreach(entry ${lorvane_src_entries})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${entry}
     AND NOT entry MATCHES "^(text|platform|ui|print|model|config|session)$")
    list(APPEND LORVANE_LAYER_FOLDERS_app ${entry})
  endif()
endforeach()

# Inside the top layer, each screen folder is a library of its own over lorvane_config and the
# screen folders whose screens and records it takes (all of them named, the indirect ones too),
# so that a screen folder including the shell or a screen beside it does not compile. The shell,
# the command line and lorvane print (lorvane_app) see them all.
set(LORVANE_SCREENS browser help printer viewer fileops printmenu settings)
set(LORVANE_SCREEN_NEEDS_fileops browser)
set(LORVANE_SCREEN_NEEDS_printmenu browser)
set(LORVANE_SCREEN_NEEDS_settings browser printmenu printer help)

set(LORVANE_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
set(LORVANE_PLATFORM_ONLY_DIR ${LORVANE_LAYER_ROOT}/platform_only)

# Headers only src/platform/ may include. The few POSIX headers that the standard library itself
# reaches (unistd.h, sys/types.h, sys/time.h, sys/select.h, pthread.h, time.h) cannot stop the
# compiler without stopping <memory> or <string>; scripts/check_layers.sh finds those.
set(LORVANE_PLATFORM_ONLY_HEADERS
  ncurses.h curses.h term.h ncursesw/ncurses.h ncursesw/curses.h ncursesw/term.h
  cups/cups.h cups/ipp.h cups/http.h cups/ppd.h cups/pwg.h cups/language.h cups/file.h
  cups/array.h cups/backend.h cups/sidechannel.h cups/adminutil.h cups/transcode.h
  cups/raster.h
  cairo.h cairo-pdf.h cairo-ft.h cairo-ps.h cairo-svg.h
  cairo/cairo.h cairo/cairo-pdf.h cairo/cairo-ft.h cairo/cairo-ps.h cairo/cairo-svg.h
  fontconfig/fontconfig.h fontconfig/fcfreetype.h ft2build.h freetype/freetype.h
  fcntl.h termios.h poll.h dirent.h pwd.h grp.h signal.h langinfo.h spawn.h glob.h
  fnmatch.h utime.h pty.h dlfcn.h netdb.h
  sys/stat.h sys/ioctl.h sys/statvfs.h sys/statfs.h sys/vfs.h sys/wait.h sys/mman.h
  sys/socket.h sys/un.h sys/file.h sys/resource.h sys/uio.h sys/utsname.h sys/poll.h
  sys/epoll.h sys/inotify.h sys/sysmacros.h sys/sendfile.h sys/xattr.h sys/times.h
  sys/timerfd.h sys/signalfd.h sys/eventfd.h sys/prctl.h sys/random.h sys/param.h
  netinet/in.h arpa/inet.h)

file(REMOVE_RECURSE ${LORVANE_LAYER_ROOT})
foreach(header ${LORVANE_PLATFORM_ONLY_HEADERS})
  file(WRITE ${LORVANE_PLATFORM_ONLY_DIR}/${header}
       "#error \"<${header}> is for src/platform/ only: ask the machine layer instead\"\n")
endforeach()

# The include directory of each layer: links to its own folders and to those below it; of each
# screen folder: to itself, the screen folders it needs and every folder below the top layer.
set(lorvane_visible)
foreach(layer ${LORVANE_LAYERS})
  if(layer STREQUAL "app")
    foreach(screen ${LORVANE_SCREENS})
      set(LORVANE_LAYER_FOLDERS_${screen} ${lorvane_visible} ${screen}
                                          ${LORVANE_SCREEN_NEEDS_${screen}})
    endforeach()
  endif()
  list(APPEND lorvane_visible ${LORVANE_LAYER_FOLDERS_${layer}})
  set(LORVANE_LAYER_FOLDERS_${layer}_visible ${lorvane_visible})
endforeach()
foreach(layer ${LORVANE_LAYERS} ${LORVANE_SCREENS})
  if(layer IN_LIST LORVANE_SCREENS)
    set(visible ${LORVANE_LAYER_FOLDERS_${layer}})
  else()
    set(visible ${LORVANE_LAYER_FOLDERS_${layer}_visible})
  endif()
  file(MAKE_DIRECTORY ${LORVANE_LAYER_ROOT}/${layer})
  foreach(folder ${visible})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${LORVANE_LAYER_ROOT}/${layer}/${folder}
         SYMBOLIC)
  endforeach()
endforeach()

# The compile settings of `layer` on `target`: its include directory, the layer below, and the
# stop headers above everything else for every layer but the machine's, which alone reaches the
# terminal, CUPS, cairo and fontconfig.
function(lorvane_layer_settings target layer)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${LORVANE_LAYER_ROOT}/${layer}>)
  if(layer STREQUAL "platform")
    target_include_directories(${target} PRIVATE ${CUPS_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE PkgConfig::NCURSESW ${CUPS_LIBRARY} PkgConfig::PDF
                                            Threads::Threads)
  else()
    target_include_directories(${target} BEFORE PRIVATE ${LORVANE_PLATFORM_ONLY_DIR})
  endif()
  if(layer IN_LIST LORVANE_SCREENS)
    target_link_libraries(${target} PUBLIC lorvane_config)
    foreach(need ${LORVANE_SCREEN_NEEDS_${layer}})
      target_link_libraries(${target} PUBLIC lorvane_${need})
    endforeach()
    return()
  endif()
  if(layer STREQUAL "app")
    target_compile_definitions(${target} PRIVATE LORVANE_VERSION="${PROJECT_VERSION}")
    foreach(screen ${LORVANE_SCREENS})
      target_link_libraries(${target} PUBLIC lorvane_${screen})
    endforeach()
  endif()
  list(FIND LORVANE_LAYERS ${layer} index)
  if(index GREATER 0)
    math(EXPR below "${index} - 1")
    list(GET LORVANE_LAYERS ${below} lower)
    target_link_libraries(${target} PUBLIC lorvane_${lower})
  endif()
endfunction()

foreach(layer ${LORVANE_LAYERS} ${LORVANE_SCREENS})
  set(sources)
  set(folders ${LORVANE_LAYER_FOLDERS_${layer}})
  if(layer IN_LIST LORVANE_SCREENS)
    set(folders ${layer})
  else()
    list(REMOVE_ITEM folders ${LORVANE_SCREENS})
  endif()
  foreach(folder ${folders})
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  add_library(lorvane_${layer} STATIC ${sources})
  lorvane_layer_settings(lorvane_${layer} ${layer})
endforeach()

# The lowest library that holds every folder `source` includes from src/ (the whole program
# when it includes none), for tests, benchmarks and fuzzers that need only part of it.
function(lorvane_link_needed target source)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
  set(needed -1)
  foreach(line ${includes})
    string(REGEX REPLACE ".*include[ \t]+\"([a-z_]+)/.*" "\\1" folder "${line}")
    foreach(layer ${LORVANE_LAYERS})
      if(folder IN_LIST LORVANE_LAYER_FOLDERS_${layer})
        list(FIND LORVANE_LAYERS ${layer} index)
        if(index GREATER needed)
          set(needed ${index})
        endif()
      endif()
    endforeach()
  endforeach()
  if(needed LESS 0)
    list(LENGTH LORVANE_LAYERS count)
    math(EXPR needed "${count} - 1")
  endif()
  list(GET LORVANE_LAYERS ${needed} layer)
  target_link_libraries(${target} PRIVATE lorvane_${layer})
endfunction()
