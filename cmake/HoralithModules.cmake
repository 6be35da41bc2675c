# One static library per folder of src/, named hrl_<folder>.
#
#   hrl_module(<folder> [USES <modules>... [PRIVATE <modules>...]]
#                       LIBS <libraries>... [PRIVATE <libraries>...])
#
# USES names the modules whose headers the folder's files include, LIBS the outside libraries.
# Those before PRIVATE are needed by the folder's own headers and so passed on to its users;
# those after it only by its .cpp files. scripts/check-layers holds the USES lists to the
# includes, so the table below is the module graph.
function(hrl_module module)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LIBS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${module}/*.cpp ${CMAKE_SOURCE_DIR}/src/${module}/*.h
       ${CMAKE_SOURCE_DIR}/src/${module}/*.ui)
  list(FILTER sources EXCLUDE REGEX "/src/${module}/executable/")
  add_library(hrl_${module} STATIC ${sources})
  target_include_directories(hrl_${module} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(hrl_${module} PUBLIC
    HRL_BUNDLE_ID="${HRL_BUNDLE_ID}" QT_NO_KEYWORDS)
  foreach(used IN LISTS arg_USES)
    if(NOT used STREQUAL "PRIVATE" AND NOT TARGET hrl_${used})
      message(FATAL_ERROR "hrl_module(${module}) uses ${used}, which is not a module above it")
    endif()
  endforeach()
  list(TRANSFORM arg_USES PREPEND hrl_ REGEX "^[a-z]")
  target_link_libraries(hrl_${module} PUBLIC ${arg_USES})
  target_link_libraries(hrl_${module} PUBLIC ${arg_LIBS})
endfunction()

# Links <target> to the modules that its files include ("<module>/Header.h"), following the
# quoted includes of headers that sit beside them or in <dir>s, such as shared test fixtures.
#   hrl_link_included_modules(<target> [DIRS <dir>...] FILES <file>...)
function(hrl_link_included_modules target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DIRS;FILES")
  set(queue ${arg_FILES})
  set(seen "")
  set(modules "")
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    get_filename_component(dir ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[a-z0-9_]+/" first "${header}")
      string(REPLACE "/" "" first "${first}")
      if(first AND TARGET hrl_${first})
        list(APPEND modules hrl_${first})
        continue()
      endif()
      foreach(base IN ITEMS ${dir} ${arg_DIRS})
        if(EXISTS ${base}/${header})
          get_filename_component(found ${base}/${header} ABSOLUTE)
          list(APPEND queue ${found})
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES modules)
  target_link_libraries(${target} PRIVATE ${modules})
endfunction()

# The modules in build order: each uses only modules above it.
hrl_module(platform LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus ICU::uc ICU::i18n
           PkgConfig::HRL_XCB PRIVATE PkgConfig::HRL_XKB ${CMAKE_DL_LIBS})
hrl_module(system USES platform LIBS Qt6::Core PRIVATE Qt6::Widgets)
hrl_module(model USES platform PRIVATE system LIBS Qt6::Core Qt6::Gui ICU::uc ICU::i18n)
hrl_module(controls USES model platform LIBS Qt6::Core Qt6::Gui Qt6::Widgets ICU::uc ICU::i18n)
hrl_module(faces USES controls platform PRIVATE model LIBS Qt6::Core Qt6::Gui Qt6::Widgets)
hrl_module(palette USES controls faces model platform LIBS Qt6::Core Qt6::Gui Qt6::Widgets)
hrl_module(panes USES controls model platform PRIVATE faces system
           LIBS Qt6::Core Qt6::Gui Qt6::Widgets ICU::uc ICU::i18n)
hrl_module(locations USES controls model platform LIBS Qt6::Core Qt6::Widgets PRIVATE Qt6::Gui ICU::uc)
hrl_module(preferences USES controls model platform PRIVATE faces
           LIBS Qt6::Core Qt6::Gui Qt6::Widgets PRIVATE ICU::uc ICU::i18n)
hrl_module(weather USES controls platform PRIVATE model
           LIBS Qt6::Core Qt6::Gui Qt6::Widgets ICU::uc ICU::i18n)
hrl_module(update USES platform preferences PRIVATE controls locations model system
           LIBS Qt6::Core Qt6::Gui Qt6::Widgets)
hrl_module(app USES faces locations palette panes platform preferences system update weather
           PRIVATE controls model
           LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus)
