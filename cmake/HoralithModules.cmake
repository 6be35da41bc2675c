# One static library per folder of src/, named hrl_<folder>, each linking the one built
# before it (and so, transitively, every earlier module).
set(HRL_MODULES "" CACHE INTERNAL "")

function(hrl_add_modules)
  set(previous "")
  set(built "")
  foreach(module IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/${module}/*.cpp ${CMAKE_SOURCE_DIR}/src/${module}/*.h
         ${CMAKE_SOURCE_DIR}/src/${module}/*.ui)
    list(FILTER sources EXCLUDE REGEX "/src/${module}/executable/")
    set(has_cpp FALSE)
    foreach(s IN LISTS sources)
      if(s MATCHES "\\.cpp$")
        set(has_cpp TRUE)
      endif()
    endforeach()
    if(NOT has_cpp)
      continue()
    endif()
    add_library(hrl_${module} STATIC ${sources})
    target_include_directories(hrl_${module} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_definitions(hrl_${module} PUBLIC
      HRL_BUNDLE_ID="${HRL_BUNDLE_ID}" QT_NO_KEYWORDS)
    if(previous)
      target_link_libraries(hrl_${module} PUBLIC hrl_${previous})
    else()
      target_link_libraries(hrl_${module} PUBLIC
        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus Qt6::PrintSupport
        ICU::uc ICU::i18n)
    endif()
    set(previous ${module})
    list(APPEND built ${module})
  endforeach()
  set(HRL_MODULES ${built} CACHE INTERNAL "")
  set(HRL_TOP_MODULE hrl_${previous} CACHE INTERNAL "")
endfunction()
